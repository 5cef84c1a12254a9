#!/usr/bin/env bash
# maker-bench.sh HOST_BUILD WIN32_TREE [ROUNDS]: inside a zh-session.sh
# session, the 1300-candidate clean workbook (make-xlsx.py --records 1300,
# built by the Windows tree) released at the build's strength (a) by the
# Linux rostergen release, timed around it, and (b) from the unpacked
# Windows kit under Wine through 发布工具.exe, driven by maker-driver.exe,
# from Make to the Outcome 发布完毕. Both release the kit's stock .exe and
# page with the same values; the rounds alternate, so that both sides meet
# the same load. Prints each, their medians and the ratio (goal <= 1.1).
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: maker-bench.sh HOST_BUILD WIN32_TREE [ROUNDS]" >&2; exit 2; }
host=$(cd "$1" && pwd) win32=$(cd "$2" && pwd) rounds=${3:-2}
src=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/win32/maker-lib.sh
. "$src/tests/win32/maker-lib.sh"
if [ ! -f "$win32/bin/发布工具.exe" ]; then
    echo "发布工具.exe is not built in $win32: nothing to time"
    exit 0
fi
book=$win32/tests/win32/maker-bench-xlsx/a-shown-rounded.xlsx
[ -f "$book" ] || { echo "maker-bench: $book is missing (cmake --build $win32)" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/maker-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
maker_kit "$host" "$tmp" || exit 1
kit=$maker_kit_dir
cache() { sed -n "s/^$1:[A-Z]*=//p" "$host/CMakeCache.txt"; }
ops=$(cache SCORE_QUERY_KDF_OPSLIMIT) mib=$(cache SCORE_QUERY_KDF_MEMLIMIT_MIB)
candidates=$(($(wc -l <"${book%/*}/truth.csv") - 1))
echo "$candidates candidates, opslimit $ops, memlimit $mib MiB, $(nproc) cores"

linux=() window=()
for round in $(seq "$rounds"); do
    rm -rf "$tmp/linux" "$tmp/window"
    mkdir -p "$tmp/linux" "$tmp/window"
    start=$(date +%s%N)
    if ! "$host/bin/rostergen" release --in "$book" --programs "$kit" --out "$tmp/linux/发布" \
        --seed bench --title 笔试成绩查询 --phone 0551-1234567 --opslimit "$ops" --memlimit-mib "$mib" \
        >"$tmp/linux.log" 2>&1; then
        cat "$tmp/linux.log"
        exit 1
    fi
    ms=$((($(date +%s%N) - start) / 1000000))
    linux+=("$ms")
    echo "round $round: rostergen release (Linux): $ms ms"

    # The strength the window preselects is the default, which the build's
    # values above are unless the office chose another.
    cat >"$tmp/bench.steps" <<STEPS
exe $kit/发布工具.exe
start $book
wait-text Count 60 名考生
set Title 笔试成绩查询
set Phone 0551-1234567
set Seed bench
set OutputFolder $tmp/window/发布
set ConfirmedIds 
make
outcome made 1800
close
exits 20
STEPS
    maker_drive "$win32/bin/maker-driver.exe" "$tmp/bench.steps" >"$tmp/window.log" || {
        cat "$tmp/window.log"
        exit 1
    }
    ms=$(sed -n 's/^make to outcome: \([0-9]*\)\..*/\1/p' "$tmp/window.log")
    window+=("$ms")
    echo "round $round: 发布工具.exe under Wine, Make to 发布完毕: $ms ms"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
a=$(median "${linux[@]}") b=$(median "${window[@]}")
echo "release of $candidates candidates, Linux rostergen: $a ms (median of $rounds)"
echo "release of $candidates candidates, 发布工具.exe under Wine: $b ms (median of $rounds)"
awk -v a="$a" -v b="$b" 'BEGIN { printf "发布工具.exe under Wine against the Linux rostergen: %.3f x (goal <= 1.1)\n", b / a }'
