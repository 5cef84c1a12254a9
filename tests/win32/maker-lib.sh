# Sourced by the release window's test, pictures and benchmark, inside a
# zh-session.sh session.
#
# maker_kit HOST_BUILD DIR: the Windows office kit as tools/kit/make-kit.sh
# writes it from the built trees (its file list is the one place that says
# what a kit holds), unpacked into DIR/kit as an office unpacks the .zip;
# sets maker_kit_dir to the kit's folder. No ./dev package needed.
maker_kit() {
    local host=$1 dir=$2 src
    src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    mkdir -p "$dir/packed" "$dir/kit"
    if ! "$src/tools/kit/make-kit.sh" "$host" "$dir/packed" 0.0.0+maker >"$dir/make-kit.log" 2>&1; then
        cat "$dir/make-kit.log" >&2
        return 1
    fi
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
        "$dir/packed/score-query-office-kit-0.0.0+maker-windows.zip" "$dir/kit" || return 1
    maker_kit_dir=$dir/kit/score-query-office-kit-0.0.0+maker-windows
}

# maker_drive DRIVER.exe STEPS [DPI]: maker-driver.exe on the steps file
# STEPS under Wine (checking the session's DPI when given); its report on
# standard output.
maker_drive() {
    local dpi=() rc=0
    [ $# -ge 3 ] && dpi=(--dpi "$3")
    maker_wine "$2.out" "$1" --steps "$2" "${dpi[@]}" || rc=$?
    cat "$2.out"
    return $rc
}

# maker_wine OUT PROGRAM.exe [ARGS...]: the program under Wine, its standard
# output into OUT without Windows' CRs. Not through a pipe: a wineserver
# that this call starts keeps a pipe open for as long as it lives.
maker_wine() {
    local out=$1 rc=0
    shift
    wine "$@" </dev/null >"$out.crlf" 2>/dev/null || rc=$?
    tr -d '\r' <"$out.crlf" >"$out"
    rm -f "$out.crlf"
    return $rc
}
