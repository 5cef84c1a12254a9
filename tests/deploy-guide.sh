#!/usr/bin/env bash
# deploy-guide.sh SOURCE_DIR BUILD_DIR: follows docs/deploy.zh.md the way the
# office's staff do. Every command in the guide's ```bash blocks is run, in
# order, from the root of a scratch copy of the project (inside BUILD_DIR, so
# the real build/ is never touched), each as its own `bash -c`, and must exit
# 0. ```text blocks are illustrative and are not run; ```bash wsl blocks are
# typed into Debian under Windows (WSL) and ```powershell blocks into Windows,
# so neither runs here. A block of any other kind fails the test, so that a
# misspelt ```bash cannot quietly drop its commands.
# `deploy-guide.sh --extract GUIDE` prints what would be run, skipped and
# checked, one tagged line each, and runs nothing.
#
# The only placeholder is the office's roster, 名单.xlsx: the scratch copy gets
# the first 40 records of the sample roster under that name, as the workbook
# an office keeps (tests/support/make-xlsx.py --roster: a title row, 身份证号码,
# scores shown rounded), and the guide's first build, of the sample itself,
# seals those 40 too. The guide's commands find that script's python3 (one
# with Debian's openpyxl, which ./dev installs) first on PATH, as the office's
# Debian does. Besides the exit statuses:
#   - `rostergen check` on the guide's deliberately broken practice file
#     (a name containing 有错) must exit 1 and print an 错误 line;
#   - `./dev build` on that file must fail at the release step (FAILED), say
#     so in Chinese, and take away the release the earlier build made and
#     any packages: a failed build leaves nothing to mistake for a new one;
#   - every output line the guide shows for the practice files (```text
#     lines starting with 练习) must be printed by the commands verbatim;
#   - every -DNAME=VALUE of a `./dev` command must end up in the build's
#     CMake cache as a variable the project defines, with that value;
#   - every SCORE_QUERY_* name the guide mentions must be a build value
#     defined in cmake/BuildValues.cmake;
#   - a ```text block that starts with "CMake Error at" is what configuring
#     prints for the `-DNAME=VALUE` written last in the text before it: each
#     of its lines must appear in that output.
# Skipped: the `sudo apt …` commands, which the guide runs on a separate test
# computer; they would need root and change this machine's installed
# packages. In their place the .deb that `./dev package` wrote is examined
# for what those commands rely on (see check_install / check_remove).
#
# After the guide, one score of 名单.xlsx is changed and the guide's build
# with the office's values runs again, under strace: it must run no
# compiler, linker or emcc (the stock programs are built once), end in a
# proven release, and take at most the sealing and proof it reports plus
# 10 s. The scratch tree's stock programs must be byte-identical to
# BUILD_DIR's (tests/reproducible.sh), as anyone rebuilding the tree to
# check a release would find.
#
# The guide builds the stock programs once and releases three times (the
# sample, its own values and 名单.csv, the corrected 名单.csv), each sealing
# and proving its roster at full strength, and once more with the broken
# practice file, which stops at its check. BUILD_DIR is only where the
# scratch copy lives; the guide's own build values differ from a normal
# build, so it is not reused.
set -uo pipefail

# extract GUIDE: one tagged, tab-separated line per finding, in order:
#   run CMD | wsl CMD       a command of a ```bash / ```bash wsl block (one
#                           line, backslash continuations joined)
#   shown LINE              a 练习… line of a ```text block
#   error N ARG | error-line N LINE
#                           the N-th shown CMake error, the -D value before it
#                           and its lines
#   bad FENCE               a block of a kind this script does not know
extract() {
    awk '
    function ltrim(s) { sub(/^[ \t]+/, "", s); return s }
    function trim(s) { s = ltrim(s); sub(/[ \t]+$/, "", s); return s }
    /^[ \t]*```/ {
        fence = trim($0)
        if (kind != "") {
            if ((kind == "run" || kind == "wsl") && cmd != "") print kind "\t" cmd
            kind = ""; cmd = ""; lastd = ""
            next
        }
        info = trim(substr(fence, 4))
        if (info == "bash") kind = "run"
        else if (info == "bash wsl") kind = "wsl"
        else if (info == "text" || info == "powershell") kind = info
        else { print "bad\t" fence; kind = "other" }
        first = 1; inerror = 0
        next
    }
    kind == "run" || kind == "wsl" {
        line = ltrim($0)
        if (cmd == "" && (line == "" || line ~ /^#/)) next
        if (line ~ /\\$/) { sub(/[ \t]*\\$/, " ", line); cmd = cmd line; next }
        print kind "\t" cmd line
        cmd = ""
        next
    }
    kind == "text" {
        line = ltrim($0)
        if (line ~ /^练习/) print "shown\t" line
        if (first && line ~ /^CMake Error at /) { errors++; inerror = 1; print "error\t" errors "\t" lastd }
        if (inerror) print "error-line\t" errors "\t" line
        first = 0
        next
    }
    kind == "" {
        rest = $0
        while (match(rest, /`-D[A-Za-z0-9_]+=[^`]*`/)) {
            lastd = substr(rest, RSTART + 1, RLENGTH - 2)
            rest = substr(rest, RSTART + RLENGTH)
        }
    }' "$1"
}
if [ "${1:-}" = --extract ]; then
    [ $# -eq 2 ] || { echo "usage: deploy-guide.sh --extract GUIDE" >&2; exit 2; }
    extract "$2"
    exit
fi

[ $# -eq 2 ] || { echo "usage: deploy-guide.sh SOURCE_DIR BUILD_DIR" >&2; exit 2; }
src=$(cd "$1" && pwd) || exit 2
build=$(cd "$2" && pwd) || exit 2
guide="$src/docs/deploy.zh.md"
[ -f "$guide" ] || { echo "deploy-guide: no $guide" >&2; exit 2; }

work=$(mktemp -d "$build/deploy-guide.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
tree="$work/project"
# shellcheck source=support/checks.sh
. "$src/tests/support/checks.sh"
skipped=0
show_log() { sed 's/^/    | /' "$1" | tail -n 25; }

# --- the scratch copy ---------------------------------------------------------
# The project as it is now, without .git, build trees, or any CSV or workbook
# left at the top (a real roster must never be copied into a build tree).
mkdir "$tree"
shopt -s nullglob dotglob
for entry in "$src"/*; do
    name=${entry##*/}
    case $name in
    .git | build | build-*) continue ;;
    esac
    [ -d "$entry" ] && [ -f "$entry/CMakeCache.txt" ] && continue
    [ "$entry" -ef "$build" ] && continue
    [ -f "$entry" ] && [[ $name == *.csv || $name == *.xlsx ]] && continue
    cp -a "$entry" "$tree/" || { echo "deploy-guide: could not copy $entry" >&2; exit 2; }
done
shopt -u nullglob dotglob
# The office's list: the first 40 records of the sample, which take every
# step of the guide as all 1277 would, at its full strength. The 1277 are
# sealed and proved by the real build; 400 here cost the two builds some
# 1700 Argon2id more and checked nothing more.
# The python3 the build found with openpyxl, as the guide's `python3`.
python=$(sed -n 's/^SQ_OPENPYXL_PYTHON:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
[ -x "$python" ] || { echo "deploy-guide: $build/CMakeCache.txt names no python3 with openpyxl (SQ_OPENPYXL_PYTHON)" >&2; exit 2; }
mkdir "$work/python" && ln -s "$python" "$work/python/python3" || exit 2
export PATH="$work/python:$PATH"
# office_workbook CSV: 名单.xlsx in the copy, CSV's records as the office keeps them.
office_workbook() {
    rm -rf "$work/office-cases"
    python3 "$tree/tests/support/make-xlsx.py" --roster "$1" "$work/office-cases" &&
        cp "$work/office-cases/a-shown-rounded.xlsx" "$tree/名单.xlsx"
}
head -n 41 "$tree/roster/sample-roster.csv" >"$work/office.csv" || exit 2
office_workbook "$work/office.csv" || { echo "deploy-guide: could not write 名单.xlsx" >&2; exit 2; }
# The guide's first build seals the project's sample roster: for that build
# alone the copy's sample holds the same first 40 records, and all 1277
# again for the practice that follows it, which counts them.
sample="$tree/roster/sample-roster.csv"
cp -p "$sample" "$work/sample-roster.full.csv" && head -n 41 "$work/sample-roster.full.csv" >"$sample" || exit 2
# The copy's builds compile what the guide ships, not the project's tests.
export SCORE_QUERY_BUILD_TESTS=OFF
# The guide's paths (build/bin/rostergen, build/packages/) are dev's default.
export BUILD_DIR=build
# libsodium for the Windows tree and the web page is only a cache, built from
# Debian's source: the real build's is shared instead of being built again.
[ -d "$build/deps" ] && export DEPS_DIR="$build/deps"
# The same for the compiler cache: the copy's sources are the project's, so
# most of its compiling is found there.
[ -d "$build/ccache" ] && export CCACHE_DIR="$build/ccache"

# --- what the guide says ------------------------------------------------------
extract "$guide" >"$work/extracted"
tagged() { sed -n "s/^$1\t//p" "$work/extracted"; }
tagged run >"$work/commands"
tagged shown >"$work/shown"
while IFS= read -r fence; do
    fail "the guide opens a block as '$fence': use bash, bash wsl, powershell or text"
done < <(tagged bad)

if [ -s "$work/commands" ]; then
    pass "the guide has $(wc -l <"$work/commands") commands in bash blocks"
else
    fail "the guide has no commands in bash blocks"
fi

# --- build value names ----------------------------------------------------------
for name in $(grep -o 'SCORE_QUERY_[A-Z_]*[A-Z]' "$guide" | sort -u); do
    if grep -Eq "^(set|option)\\(${name}[ )]" "$src/cmake/BuildValues.cmake"; then
        pass "build value $name exists"
    else
        fail "the guide names $name, which cmake/BuildValues.cmake does not define"
    fi
done

# --- checks in place of the skipped commands -----------------------------------
deb_of() { # deb_of GLOB: the one package in build/packages matching GLOB
    # shellcheck disable=SC2206 # GLOB is meant to be expanded here
    local debs=("$tree"/build/packages/$1)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] && echo "${debs[0]}"
}

# `sudo apt install ./FILE.deb` on the test computer: one package matches the
# guide's file name, it holds the program the guide starts as `score-query`
# and a menu entry found by searching 成绩查询, and it names the Qt and
# libsodium libraries so apt brings them to a fresh computer.
check_install() {
    local glob=${1#./} deb
    if ! deb=$(deb_of "$glob"); then
        fail "instead of '$2': exactly one build/packages/$glob expected; build/packages holds: $(ls "$tree/build/packages" 2>/dev/null | tr '\n' ' ')"
        return
    fi
    local x="$work/deb-root"
    rm -rf "$x"
    if ! dpkg-deb -x "$deb" "$x"; then
        fail "instead of '$2': dpkg-deb could not unpack ${deb##*/}"
        return
    fi
    if [ -x "$x/usr/bin/score-query" ]; then pass "${deb##*/} installs /usr/bin/score-query"
    else fail "${deb##*/} has no /usr/bin/score-query, which the guide starts"; fi
    if grep -qs '^Name.*成绩查询' "$x"/usr/share/applications/*.desktop; then
        pass "${deb##*/} has a menu entry named …成绩查询…"
    else
        fail "${deb##*/} has no menu entry whose name contains 成绩查询"
    fi
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    if [[ $depends == *libqt6* && $depends == *libsodium* ]]; then
        pass "${deb##*/} depends on the Qt and libsodium libraries"
    else
        fail "${deb##*/} Depends '$depends' lacks Qt or libsodium: apt would not install them"
    fi
}

# `sudo apt remove NAME`: NAME is the package the guide installed.
check_remove() {
    local deb
    if ! deb=$(deb_of 'score-query_*.deb'); then
        fail "instead of '$2': no package in build/packages to compare with"
        return
    fi
    local package
    package=$(dpkg-deb -f "$deb" Package)
    if [ "$package" = "$1" ]; then pass "'$2' names the package, $package"
    else fail "'$2' names $1, but the package is $package"; fi
}

# After a `./dev` command with -D values: each is a cache variable the
# project uses, holding what the command gave it (as the shell expands it).
check_build_values() {
    local cmd=$1 cache="$tree/build/CMakeCache.txt" word name value line
    local -a words
    # Expanded as the command saw it: $PWD is the project's root.
    if ! words=() || ! cd "$tree" || ! eval "words=( $cmd )" 2>/dev/null; then
        cd "$work" || true
        fail "could not read the words of '$cmd'"
        return
    fi
    cd "$work" || return
    for word in "${words[@]}"; do
        [[ $word =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?=(.*)$ ]] || continue
        name=${BASH_REMATCH[1]} value=${BASH_REMATCH[3]}
        line=$(grep -m1 "^$name:" "$cache" 2>/dev/null)
        # CMake keeps a relative path given for a path variable as absolute.
        [[ $line == "$name:"*PATH=* && $value != /* && -n $value ]] && value="$tree/$value"
        if [ -z "$line" ] || [[ $line == "$name:UNINITIALIZED="* ]]; then
            fail "-D$name is not a build value the project uses"
        elif [ "${line#*=}" != "$value" ]; then
            fail "-D$name=$value, but the build has ${line#*=}"
        else
            pass "-D$name reached the build"
        fi
    done
}

# --- running the guide ------------------------------------------------------------
while IFS= read -r cmd; do
    skipped=$((skipped + 1))
    echo "skip: $cmd (typed into Debian under Windows, WSL)"
done < <(tagged wsl)
: >"$work/output"
n=0
while IFS= read -r cmd; do
    n=$((n + 1))
    case $cmd in
    "sudo apt install "* | "sudo apt remove "*)
        skipped=$((skipped + 1))
        echo "skip: $cmd (run on the separate test computer; needs root)"
        read -r -a w <<<"$cmd"
        if [ "${w[2]}" = install ]; then check_install "${w[3]}" "$cmd"
        else check_remove "${w[3]}" "$cmd"; fi
        continue
        ;;
    esac
    log="$work/command-$n.log"
    had_release=no
    [ -e "$tree/build/release/score-query" ] && had_release=yes
    start=$SECONDS
    (cd "$tree" && bash -eo pipefail -c "$cmd") </dev/null >"$log" 2>&1
    rc=$?
    took="$((SECONDS - start)) s"
    if [ "$cmd" = "./dev build" ] && [ -f "$work/sample-roster.full.csv" ]; then
        mv "$work/sample-roster.full.csv" "$sample" || exit 2
    fi
    cat "$log" >>"$work/output"
    if [[ $cmd == *"rostergen check"*有错* ]]; then
        if [ $rc -eq 1 ] && grep -q ': 错误: ' "$log"; then
            pass "$cmd: exit 1 with an 错误 line, as the guide says ($took)"
        else
            show_log "$log"
            fail "$cmd: expected exit 1 and an 错误 line, got exit $rc ($took)"
        fi
        continue
    fi
    if [[ $cmd == "./dev build"*有错* ]]; then
        if [ $had_release = no ]; then
            fail "$cmd: no release from an earlier build was there to be taken away"
        elif [ $rc -ne 0 ] && grep -q '^FAILED: ' "$log" && grep -qF 'dev：构建没有成功' "$log" &&
            [ ! -e "$tree/build/release" ] && [ ! -e "$tree/build/packages" ]; then
            pass "$cmd: fails at the release step and leaves no release or package ($took)"
        else
            show_log "$log"
            fail "$cmd: expected a failure at the release step, a dev：构建没有成功 line and no build/release or build/packages; got exit $rc$([ -e "$tree/build/release" ] && echo ', the earlier release still there')"
        fi
        continue
    fi
    if [ $rc -eq 0 ]; then
        pass "$cmd ($took)"
    else
        show_log "$log"
        fail "$cmd: exit $rc ($took)"
        continue
    fi
    [[ $cmd == "./dev "*-D* ]] && check_build_values "$cmd"
done <"$work/commands"

while IFS= read -r line; do
    if grep -qxF -- "$line" "$work/output"; then
        pass "shown output appears: ${line:0:40}…"
    else
        fail "the guide shows a line no command printed: $line"
    fi
done <"$work/shown"

# --- the CMake errors the guide shows ---------------------------------------------
# Configured from the scratch copy as it is now, each in a tree of its own.
for i in $(sed -n 's/^error\t\([0-9]*\)\t.*/\1/p' "$work/extracted"); do
    arg=$(sed -n "s/^error\t$i\t//p" "$work/extracted")
    sed -n "s/^error-line\t$i\t//p" "$work/extracted" | sed 's/[ \t]*$//' >"$work/error-$i.shown"
    if [ -z "$arg" ]; then
        fail "the guide shows a CMake error ('$(head -n 1 "$work/error-$i.shown")') without a -DNAME=VALUE in the text before it"
        continue
    fi
    (cd "$tree" && cmake -S . -B "$work/error-$i" "$arg") >"$work/error-$i.log" 2>&1
    rc=$?
    sed 's/^[ \t]*//; s/[ \t]*$//' "$work/error-$i.log" >"$work/error-$i.printed"
    missing=$(grep -vxF -f "$work/error-$i.printed" "$work/error-$i.shown")
    if [ $rc -eq 0 ]; then
        fail "configuring with $arg succeeded; the guide shows it failing"
    elif [ -n "$missing" ]; then
        show_log "$work/error-$i.log"
        fail "configuring with $arg does not print what the guide shows: $missing"
    else
        pass "configuring with $arg prints the CMake error the guide shows"
    fi
    rm -rf "$work/error-$i"
done

# --- a corrected roster: the release step alone ----------------------------------
# The guide's build with the office's values, again after one score changed.
office=$(grep -m1 -F '$PWD/名单.xlsx' "$work/commands" | grep '^\./dev build ')
if [ -z "$office" ]; then
    fail "the guide has no ./dev build of \$PWD/名单.xlsx to run again"
else
    # The guide has deleted the roster by now (its section 10): the office
    # puts the corrected workbook back.
    awk -F, -v OFS=, 'NR == 2 { $NF = ($NF == "1" ? "2" : "1") } { print }' "$work/office.csv" >"$work/corrected.csv" &&
        office_workbook "$work/corrected.csv" || exit 2
    old_sums=$(cat "$tree/build/release/SHA256SUMS" 2>/dev/null)
    log="$work/corrected.log"
    start=$(date +%s.%N)
    (cd "$tree" && strace -f --seccomp-bpf -qq -e trace=execve -e signal=none -o "$work/execve.log" \
        bash -eo pipefail -c "$office") </dev/null >"$log" 2>&1
    rc=$?
    took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    if [ $rc -eq 0 ]; then
        pass "after one score changed: $office (${took%.*} s)"
    else
        show_log "$log"
        fail "after one score changed: $office: exit $rc"
    fi
    # What ran: compilers, assemblers, linkers, Qt's generators and emcc, by
    # their program names. Asked only for their version or help (the cross
    # trees' libsodium cache checks the compiler's version, CMake's configure
    # step moc's help), they compile nothing.
    grep ' execve("' "$work/execve.log" | grep -vE 'execve\("[^"]*", \["[^"]*", "(--version|-h)"\]' |
        grep -E 'execve\("([^"]*/)?(cc1|cc1plus|cc|c\+\+|g\+\+|gcc|as|ld|ld\.[a-z]+|collect2|lto1|clang[-+0-9.]*|ccache|x86_64-w64-mingw32-[^"]*|windres|emcc|em\+\+|emar|wasm-ld|wasm-opt|moc|rcc|uic)"' \
        >"$work/compiled.log"
    compiled=$(sed 's/.*execve("\([^"]*\)".*/\1/; s|.*/||' "$work/compiled.log" | sort -u | tr '\n' ' ')
    [ -s "$work/compiled.log" ] && head -n 5 "$work/compiled.log" | cut -c1-400 | sed 's/^/    | /'
    check "nothing was compiled or linked for it (ran: ${compiled:-none of them})" test ! -s "$work/compiled.log"
    check "it ends in a proven release" grep -qx '核对完毕：40 名考生全部查询正确（用时 [0-9]* 秒）' "$log"
    check "the release is new: SHA256SUMS changed" \
        test -n "$old_sums" -a "$old_sums" != "$(cat "$tree/build/release/SHA256SUMS" 2>/dev/null)"
    # Its cost beside the sealing and the proof it reports.
    steps=$(sed -n 's/^\(封装\|核对\) [0-9]*\/[0-9]*，用时 \([0-9]*\) 秒$/\2/p' "$log" |
        awk '{ s += $1; n++ } END { if (n == 2) print s }')
    extra=$(awk -v t="$took" -v s="${steps:-0}" 'BEGIN { printf "%.1f", t - s }')
    echo "the corrected release took $took s: sealing and proof ${steps:-?} s, the rest $extra s"
    check "it took at most the sealing and the proof plus 10 s ($extra s more)" \
        awk -v e="$extra" -v s="$steps" 'BEGIN { exit !(s != "" && e <= 10) }'
fi

# --- the stock programs are the tree's --------------------------------------------
if [ -x "$src/tests/reproducible.sh" ]; then
    if "$src/tests/reproducible.sh" "$build" "$tree/build" >"$work/reproducible.log" 2>&1; then
        pass "the scratch build's stock programs are byte-identical to $build's"
    else
        show_log "$work/reproducible.log"
        fail "the scratch build's stock programs differ from $build's"
    fi
else
    fail "no tests/reproducible.sh to compare the stock programs with"
fi

[ $skipped -gt 0 ] && echo "($skipped commands skipped, listed above as skip:)"
finish
