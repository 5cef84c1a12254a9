#!/usr/bin/env bash
# damaged.sh linux ROSTERGEN STAMP PROGRAM CSV
# damaged.sh windows ROSTERGEN STAMP PROGRAM.exe CSV DRIVER.exe
#
# The stock program with no payload, and stamped with payloads made damaged
# from a fixture payload of CSV (damaged-payloads.py): cut short, one byte
# changed, a format version it does not know. Each must show its one message
# (本程序文件不完整或已损坏，请重新下载。, captioned with the window's caption) and
# end with exit status 1. Linux: each through atspi-check.sh --damaged, as a
# screen reader reads it; Windows, inside a Wine session: all of them through
# score-query-driver.exe --damaged. Exit 77 when the Linux accessibility
# stack cannot run here.
set -uo pipefail
usage() {
    echo "usage: damaged.sh linux ROSTERGEN STAMP PROGRAM CSV" >&2
    echo "       damaged.sh windows ROSTERGEN STAMP PROGRAM.exe CSV DRIVER.exe" >&2
    exit 2
}
[ $# -ge 5 ] || usage
platform=$1 rostergen=$2 stamp=$3 program=$4 csv=$5
case $platform in
linux) [ $# -eq 5 ] || usage ;;
windows) [ $# -eq 6 ] || usage; driver=$6 ;;
*) usage ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/damaged.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
cd "$tmp" || exit 1

"$rostergen" payload --in "$csv" --out fixture.payload --seed damaged --title 笔试成绩查询 \
    --phone 0551-1234567 --test-fixture --allow-duplicate-pairs >rostergen.log 2>&1 ||
    { cat rostergen.log; fail "rostergen payload makes the fixture payload"; finish; }
python3 "$here/damaged-payloads.py" fixture.payload . ||
    { fail "damaged-payloads.py makes the damaged payloads"; finish; }

ext=
[ "$platform" = windows ] && ext=.exe
cases=(stock)
cp "$program" "stock$ext"
for name in truncated wrong-digest unknown-version; do
    check "the stock program is stamped with the $name payload" \
        "$stamp" --program "$program" --payload "$name.payload" --out "$name$ext"
    cases+=("$name")
done

if [ "$platform" = linux ]; then
    for name in "${cases[@]}"; do
        "$src/tests/atspi-check.sh" --damaged "./$name" >"$name.log" 2>&1
        rc=$?
        [ $rc -eq 77 ] && { cat "$name.log"; exit 77; }
        sed "s/^/[$name] /" "$name.log" | grep -E 'PASS|FAIL|SKIP|passed'
        check "[$name] says the program file is damaged and ends with exit status 1" test $rc -eq 0
    done
else
    for name in "${cases[@]}"; do
        echo "$name=$tmp/$name$ext"
    done >table
    wine "$driver" --damaged "$tmp/table" </dev/null | tr -d '\r' >driver.log
    rc=${PIPESTATUS[0]}
    cat driver.log
    check "every damaged program says so and ends with exit status 1" test "$rc" -eq 0
    check "... all ${#cases[@]} of them" \
        test "$(grep -c 'closing the box ends the program with exit status 1$' driver.log)" -eq ${#cases[@]}
fi
finish
