#!/usr/bin/env bash
# rostergen.sh ROSTERGEN.exe HOST_BIN STOCK_DIR SOURCE_DIR OFFICE_XLSX: rostergen.exe
# under Wine against the Linux tree's rostergen (HOST_BIN) on the same
# inputs, case by case from the table below. Each case runs both in folders
# laid out alike (the same relative names, the stock programs of STOCK_DIR
# linked in as stock/), so their output must be the same bytes: the same
# exit status, the same findings and report lines (only the seconds taken
# and the progress lines, which follow the clock, are left out), and for a
# release the same files, whose payloads (taken out by the host's stamp)
# are byte-identical. Among the cases, a roster 名单.csv in a folder 发布,
# given to --in and --out, and the workbooks make-xlsx.py --roster wrote
# into OFFICE_XLSX (the Linux tree's tests/office-xlsx).
set -uo pipefail
[ $# -eq 5 ] || { echo "usage: rostergen.sh ROSTERGEN.exe HOST_BIN STOCK_DIR SOURCE_DIR OFFICE_XLSX" >&2; exit 2; }
exe=$1 host=$2 stock=$3 src=$4 office=$5
tmp=$(mktemp -d "${TMPDIR:-/tmp}/rostergen-win32.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
command -v wine >/dev/null || { fail "wine is not installed (tools/deps/packages.sh win32)"; finish; }

fixtures=$src/tests/fixtures
for side in linux windows; do
    mkdir -p "$tmp/$side/发布"
    ln -s "$stock" "$tmp/$side/stock"
    cp "$src/roster/sample-roster.csv" "$tmp/$side/sample.csv"
    cp "$fixtures/small-roster.csv" "$tmp/$side/small.csv"
    cp "$fixtures/confirmed-roster.csv" "$tmp/$side/confirmed.csv"
    cp "$fixtures/asan-roster.csv" "$tmp/$side/发布/名单.csv"
    cp "$office"/*.xlsx "$office"/*.txt "$office/truth.csv" "$tmp/$side/"
done

# run SIDE ARGS...: one rostergen of SIDE in its folder; its streams in
# SIDE.out and SIDE.err, its exit status printed.
run() {
    local side=$1
    shift
    local rc=0
    if [ "$side" = linux ]; then
        (cd "$tmp/linux" && "$host/rostergen" "$@") >"$tmp/linux.out" 2>"$tmp/linux.err" || rc=$?
    else
        (cd "$tmp/windows" && wine "$exe" "$@" </dev/null) >"$tmp/windows.out" 2>"$tmp/windows.err" || rc=$?
    fi
    echo $rc
}
# What follows the clock is left out.
steady() { grep -Ev '^(封装|核对) [0-9]+/[0-9]+，' "$1" | sed 's/（用时 [0-9]* 秒）/（用时 N 秒）/'; }
same() { cmp -s <(steady "$tmp/linux.$1") <(steady "$tmp/windows.$1"); }

# same_release DIR: both sides' DIR hold the same files, byte for byte, and
# each stamped program's payload is the same.
same_release() {
    local problems=() f
    [ -d "$tmp/linux/$1" ] && [ -d "$tmp/windows/$1" ] || { echo "no folder $1"; return 1; }
    [ "$(cd "$tmp/linux/$1" && ls -A)" = "$(cd "$tmp/windows/$1" && ls -A)" ] || problems+=("other files")
    for f in "$tmp/linux/$1"/score-query*; do
        f=${f##*/}
        "$host/stamp" --extract "$tmp/linux/$1/$f" --out "$tmp/linux.payload" >/dev/null &&
            "$host/stamp" --extract "$tmp/windows/$1/$f" --out "$tmp/windows.payload" >/dev/null &&
            cmp -s "$tmp/linux.payload" "$tmp/windows.payload" || problems+=("$f: another payload")
        cmp -s "$tmp/linux/$1/$f" "$tmp/windows/$1/$f" || problems+=("$f differs")
    done
    cmp -s "$tmp/linux/$1/SHA256SUMS" "$tmp/windows/$1/SHA256SUMS" || problems+=("SHA256SUMS differs")
    [ ${#problems[@]} -eq 0 ] || { echo "${problems[*]}"; return 1; }
}

release=(--programs stock --seed wine-test --phone 0551-1234567 --test-fixture)
# name|exit status|arguments; a release's --out folder is compared as well.
while IFS='|' read -r name want args; do
    read -r -a list <<<"$args"
    case " $args " in *" release "*) list+=("${release[@]}") ;; esac
    rm -rf "$tmp/linux/out" "$tmp/windows/out" "$tmp"/*/发布/输出
    linux=$(run linux "${list[@]}")
    windows=$(run windows "${list[@]}")
    problems=()
    [ "$linux" = "$want" ] || problems+=("Linux exit $linux")
    [ "$windows" = "$linux" ] || problems+=("Windows exit $windows")
    same out || problems+=("standard output differs")
    same err || problems+=("standard error differs")
    out=$(sed -n 's/.*--out \([^ ]*\).*/\1/p' <<<"$args")
    if [ -n "$out" ] && [ "$want" = 0 ]; then
        why=$(same_release "$out") || problems+=("$why")
    elif [ -n "$out" ] && { [ -e "$tmp/linux/$out" ] || [ -e "$tmp/windows/$out" ]; }; then
        problems+=("a failed release left $out")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        pass "$name: the same on Windows (exit $want)"
    else
        diff <(steady "$tmp/linux.err") <(steady "$tmp/windows.err") | head -n 10 | sed 's/^/    | /'
        diff <(steady "$tmp/linux.out") <(steady "$tmp/windows.out") | head -n 10 | sed 's/^/    | /'
        fail "$name: ${problems[*]}"
    fi
done <<'CASES'
the sample roster written out|0|sample
release of the sample at the test strength|0|release --in sample.csv --out out --title 笔试成绩查询
check of a roster that holds a pair twice|1|check small.csv
check of a roster that needs its options|1|check confirmed.csv
the same roster with them|0|check --score-decimals 3 --score-max 150 --confirm-id 340828199208151000 confirmed.csv
a wrong build value|1|release --in sample.csv --out out --title 笔试"成绩
a roster that is not there|1|check 没有这个名单.csv
release of the .xlsx with 0-decimal scores|0|release --in a-shown-rounded.xlsx --out out --title 测试标题
check of the .xlsx with numeric IDs|1|check b-numeric-ids.xlsx
check of the .xlsx with planted faults|1|check c-faults.xlsx
check of the .xlsx needing confirmations|0|check --confirm-file d-confirmed-ids.txt d-confirm.xlsx
the same with a numeric ID cell|1|check --confirm-file d-confirmed-ids.txt d-confirm-numeric.xlsx
check of 发布/名单.csv|0|check 发布/名单.csv
release of 发布/名单.csv into 发布/输出|0|release --in 发布/名单.csv --out 发布/输出 --title 测试标题
CASES
# The last case's release stays for this (each case clears the outputs first).
check "the release in 发布/输出 is there" test -f "$tmp/windows/发布/输出/SHA256SUMS"

finish
