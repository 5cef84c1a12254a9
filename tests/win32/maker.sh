#!/usr/bin/env bash
# maker.sh MAKER_DRIVER.exe SCORE_QUERY_DRIVER.exe HOST_BUILD WIN32_BIN CASES SOURCE_DIR
#
# The office's release window (发布工具.exe) from the unpacked Windows kit,
# driven by maker-driver.exe as a clerk uses it, inside a zh-session.sh
# session at 96 dpi, on the workbooks of make-xlsx.py --roster --records 40
# (CASES): releases from a clean list, a list with faults, one that needs
# confirmations (first without them, then with), a re-release with one score
# changed, and work stopped or the window closed while it seals. What a
# release made is checked apart from the window: its files and SHA256SUMS,
# the Linux rostergen's verify against the true values, the stamped .exe by
# score-query-driver and the stamped page in headless Chromium.
# Exit status 77 (skipped) while the Windows tree (WIN32_BIN) builds no
# 发布工具.exe.
set -uo pipefail
[ $# -eq 6 ] || {
    echo "usage: maker.sh MAKER_DRIVER.exe SCORE_QUERY_DRIVER.exe HOST_BUILD WIN32_BIN CASES SOURCE_DIR" >&2
    exit 2
}
driver=$1 sqdriver=$2 host=$3 win32bin=$4 cases=$5 src=$6
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
# shellcheck source=maker-lib.sh
. "$src/tests/win32/maker-lib.sh"
if [ ! -f "$win32bin/发布工具.exe" ]; then
    echo "skip: this Windows tree builds no 发布工具.exe ($win32bin)"
    exit 77
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/maker.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

if ! maker_kit "$host" "$tmp"; then
    fail "make-kit.sh lays out the Windows kit"
    finish
fi
kit=$maker_kit_dir
check "the kit holds 发布工具.exe, the Windows tree's" cmp -s "$kit/发布工具.exe" "$win32bin/发布工具.exe"

# The clerk's own folder, with a Chinese name, and the office's values.
work=$tmp/考务
mkdir "$work"
cp "$cases"/*.xlsx "$work/"
cp "$cases/a-shown-rounded.xlsx" "$work/名单.xlsx"
title=霁县笔试成绩查询（发布工具测试） phone=0551-1234567 seed=maker-test
# What Stage says while the window seals, as rostergen's progress line does.
sealing=封装
records=$(($(wc -l <"$cases/truth.csv") - 1))

# What Count says of each workbook once read: the candidates, or the
# records and their errors (the planted faults; the unconfirmed IDs).
shown_count() {
    case $1 in
    c-faults.xlsx) echo "12 条记录，$(grep -cv '、' "$cases/c-faults.txt") 个错误" ;;
    d-confirm.xlsx) echo "$(($(wc -l <"$cases/d-truth.csv") - 1)) 条记录，$(wc -l <"$cases/d-confirmed-ids.txt") 个错误" ;;
    *) echo "$records 名考生" ;;
    esac
}
# steps_open HOW FILE: the window started and FILE opened, through the open
# dialog or as the argument, until it says what it counted.
steps_open() {
    echo "exe $kit/发布工具.exe"
    if [ "$1" = dialog ]; then
        echo start
        echo "choose $2"
    else
        echo "start $2"
    fi
    echo "wait-text Count 60 $(shown_count "$(basename "$2")")"
}
# steps_values OUT [CONFIRMED_FILE]: the build values filled in.
steps_values() {
    echo "set Title $title"
    echo "set Phone $phone"
    echo "set Seed $seed"
    echo "set OutputFolder $1"
    # One ID a line, as typed into the box.
    echo "set ConfirmedIds $([ -z "${2:-}" ] || paste -sd '|' "$2" | sed 's/|/\\n/g')"
}
# run NAME: maker-driver on $tmp/NAME.steps; its report indented.
run() {
    local rc=0
    maker_drive "$driver" "$tmp/$1.steps" 96 >"$tmp/$1.log" || rc=$?
    sed 's/^/    | /' "$tmp/$1.log"
    if [ $rc -eq 0 ]; then pass "$1: the window did each step"; else fail "$1: the window did each step"; fi
}

# made NAME OUT TRUTH [INTAKE...]: what a release left in OUT, checked apart
# from the window: exactly the proven programs and SHA256SUMS, nothing
# beside OUT, the Result's and CopySums' SHA-256 lines those of SHA256SUMS,
# and every record answering its true value (the Linux rostergen's verify).
made() {
    local name=$1 out=$2 truth=$3
    shift 3
    local n=$(($(wc -l <"$truth") - 1))
    check "$name: the output folder holds the programs and SHA256SUMS, nothing else" \
        test "$(cd "$out" 2>/dev/null && LC_ALL=C ls -A | tr '\n' ' ')" = "SHA256SUMS score-query.exe score-query.html "
    check "$name: nothing else beside the output folder" \
        test "$(cd "$out/.." && ls -A)" = "$(basename "$out")"
    check "$name: sha256sum -c SHA256SUMS" bash -c 'cd "$1" && sha256sum --quiet --strict -c SHA256SUMS' _ "$out"
    sums() { [ -f "$1" ] && grep -oE '[0-9a-f]{64}[[:space:]]+[^[:space:]]+' "$1" | sed -E 's/[[:space:]]+/  /' | LC_ALL=C sort; }
    local want
    want=$(sums "$out/SHA256SUMS")
    check "$name: the Result's SHA-256 lines are SHA256SUMS" \
        test -n "$want" -a "$(sums "$tmp/$name.result")" = "$want"
    check "$name: CopySums copies them" test -n "$want" -a "$(sums "$tmp/$name.sums")" = "$want"
    check "$name: the Result has the proof line for $n candidates" \
        grep -q "核对完毕：$n 名考生全部查询正确" "$tmp/$name.result"
    if "$host/bin/rostergen" verify --program "$out/score-query.exe" --in "$truth" "$@" >"$tmp/$name.verify" 2>&1 &&
        grep -q "^核对完毕：$n 名考生全部查询正确" "$tmp/$name.verify"; then
        pass "$name: rostergen verify finds every record's true value in the stamped .exe"
    else
        sed 's/^/    | /' "$tmp/$name.verify"
        fail "$name: rostergen verify finds every record's true value in the stamped .exe"
    fi
}

# The stamped .exe and page of a release, as candidates use them: a miss and
# a hit in each.
programs() {
    local name=$1 out=$2 truth=$3
    printf 'exe=%s\nroster=%s\napp_title=%s\ncontact_phone=%s\n' \
        "$out/score-query.exe" "$truth" "$title" "$phone" >"$tmp/$name.facts"
    if maker_wine "$tmp/$name.exe.log" "$sqdriver" --facts "$tmp/$name.facts" --dpi 96 --quick; then
        pass "$name: the stamped .exe finds a record and misses another pair"
    else
        sed 's/^/    | /' "$tmp/$name.exe.log"
        fail "$name: the stamped .exe finds a record and misses another pair"
    fi
    if node "$src/tests/web/page-test.js" --quick 1 --engine chromium --page "$out/score-query.html" \
        --roster "$truth" --title "$title" >"$tmp/$name.page.log" 2>&1; then
        pass "$name: the stamped page finds a record and misses another pair in Chromium"
    else
        sed 's/^/    | /' "$tmp/$name.page.log"
        fail "$name: the stamped page finds a record and misses another pair in Chromium"
    fi
}

# A finding names a cell by its 位置 and is an error; a warning may say rows.
finding() { awk -F '\t' -v cell="$2" -v level="$3" 'index($0, cell) && $2 == level { found = 1 } END { exit !found }' "$1"; }

# check_case NAME OUT OUTCOME THEN CONFIRM: a release's case checked after
# its window closed.
check_case() {
    local name=$1 out=$2 outcome=$3 then=$4 confirm=$5 truth=$cases/truth.csv intake=()
    [ "$confirm" = - ] || { truth=$cases/d-truth.csv; intake=(--confirm-file "$cases/$confirm"); }
    if [ "$outcome" = made ]; then
        made "$name" "$out" "$truth" "${intake[@]}"
        [ "$then" = programs ] && programs "$name" "$out" "$truth"
    else
        check "$name: no output folder, nothing beside it" test -z "$(ls -A "$(dirname "$out")")"
    fi
    local cell id row
    case $then in
    faults)
        while read -r cell; do
            case $cell in
            *、*) check "$name: the hidden rows $cell are a warning" finding "$tmp/$name.findings" "$cell" 警告 ;;
            *) check "$name: the fault in $cell is an error" finding "$tmp/$name.findings" "$cell" 错误 ;;
            esac
        done <"$cases/c-faults.txt"
        ;;
    ids)
        # A confirmed ID's line in the true list is its row in the sheet, after the title row.
        while read -r id; do
            row=$(($(grep -n "^$id," "$cases/d-truth.csv" | cut -d: -f1) + 1))
            check "$name: the ID ending in 000 in A$row is an error, the number masked" \
                awk -F '\t' -v cell="A$row" -v head="${id:0:6}" -v tail="${id: -4}" -v id="$id" \
                'index($1, cell) && $2 == "错误" && index($3, head) && index($3, tail) && !index($0, id) { f = 1 }
                 END { exit !f }' "$tmp/$name.findings"
        done <"$cases/d-confirmed-ids.txt"
        ;;
    esac
}

# The releases: name|workbook|opened|confirmations|outcome|then
#   opened: through the open dialog, as the argument, or "same": in the
#   window of the case before, after it;
#   then: programs (the stamped .exe and page tried), faults (the planted
#   faults of c-faults.txt named), ids (the unconfirmed IDs named), or -.
mapfile -t table <<'CASES'
the clean list, through the open dialog|名单.xlsx|dialog|-|made|programs
the list with planted faults, as the argument|c-faults.xlsx|argument|-|failed|faults
the list needing confirmations, without them|d-confirm.xlsx|argument|-|failed|ids
the same window with them filled in|d-confirm.xlsx|same|d-confirmed-ids.txt|made|-
CASES
steps=()
pending=()
for i in "${!table[@]}"; do
    IFS='|' read -r name workbook opened confirm outcome then <<<"${table[$i]}"
    out=$tmp/out-$i/发布
    mkdir -p "$tmp/out-$i"
    confirmFile=
    [ "$confirm" = - ] || confirmFile=$cases/$confirm
    {
        [ "$opened" = same ] || steps_open "$opened" "$work/$workbook"
        steps_values "$out" "$confirmFile"
        echo make
        echo "outcome $outcome 300"
        echo "findings $tmp/$name.findings"
        echo "text Result $tmp/$name.result"
        [ "$outcome" = failed ] || echo "copy CopySums $tmp/$name.sums"
    } >>"$tmp/window.steps"
    pending+=("$name|$out|$outcome|$then|$confirm")
    # The window closes after the last case that shares it.
    [[ ${table[$((i + 1))]:-} == *'|same|'* ]] && continue
    printf 'close\nexits 20\n' >>"$tmp/window.steps"
    mv "$tmp/window.steps" "$tmp/$name.steps"
    run "$name"
    for p in "${pending[@]}"; do
        IFS='|' read -r name out outcome then confirm <<<"$p"
        check_case "$name" "$out" "$outcome" "$then" "$confirm"
    done
    pending=()
done

# A re-release: one score changed in 名单.xlsx, opened again in a window
# started afresh, which comes back with the title, phone and seed of before.
if /usr/bin/python3 - "$work/名单.xlsx" "$cases/truth.csv" "$tmp/truth-changed.csv" <<'PY'; then
import csv, sys
import openpyxl
book, truth, changed = sys.argv[1:]
wb = openpyxl.load_workbook(book)
ws = wb.active
rows = list(csv.reader(open(truth, encoding="utf-8")))
# The first candidate's score, in the row after the title and the header.
old = rows[1][3]
new = "99.5" if old != "99.5" else "98.5"
ws.cell(row=3, column=4, value=float(new))
wb.save(book)
rows[1][3] = new
csv.writer(open(changed, "w", encoding="utf-8", newline=""), lineterminator="\n").writerows(rows)
PY
    pass "one score of 名单.xlsx changed"
else
    fail "one score of 名单.xlsx changed"
fi
name="the re-release"
out=$tmp/out-re/发布
mkdir -p "$tmp/out-re"
{
    echo "exe $kit/发布工具.exe"
    echo start
    echo "expect Title $title"
    echo "expect Phone $phone"
    echo "expect Seed $seed"
    echo "choose $work/名单.xlsx"
    echo "wait-text Count 60 $records 名考生"
    echo "set OutputFolder $out"
    echo "set ConfirmedIds "
    echo make
    echo "outcome made 300"
    echo "text Result $tmp/$name.result"
    echo "copy CopySums $tmp/$name.sums"
    printf 'close\nexits 20\n'
} >"$tmp/$name.steps"
run "$name"
made "$name" "$out" "$tmp/truth-changed.csv"
if "$host/bin/rostergen" verify --program "$out/score-query.exe" --in "$cases/truth.csv" >"$tmp/old.verify" 2>&1; then
    fail "$name: the old score is no longer found"
else
    check "$name: the old score is no longer found" grep -q "成绩" "$tmp/old.verify"
fi

# Work given up while sealing: name|how|outcome. Stopped, or the window
# closed and the question answered 是, nothing is left; answered 否, the
# release goes on.
mapfile -t table <<'CASES'
stopped while sealing|stop|stopped
closed while sealing, 否|close no|made
closed while sealing, 是|close yes|-
CASES
for i in "${!table[@]}"; do
    IFS='|' read -r name how outcome <<<"${table[$i]}"
    out=$tmp/out-stop-$i/发布
    mkdir -p "$tmp/out-stop-$i"
    {
        steps_open argument "$work/名单.xlsx"
        echo "set OutputFolder $out"
        echo "set ConfirmedIds "
        echo make
        echo "wait-text Stage 300 $sealing"
        echo "enabled Make no"
        echo "enabled Stop yes"
        case $how in
        stop) printf 'stop\noutcome stopped 60\nclose\nexits 20\n' ;;
        close\ no) printf 'close\nanswer no\noutcome made 300\n' 
            echo "text Result $tmp/$name.result"
            echo "copy CopySums $tmp/$name.sums"
            printf 'close\nexits 20\n' ;;
        close\ yes) printf 'close\nanswer yes\nexits 60\n' ;;
        esac
    } >"$tmp/$name.steps"
    run "$name"
    if [ "$outcome" = made ]; then
        made "$name" "$out" "$tmp/truth-changed.csv"
    else
        check "$name: no output folder, no temporary folder beside it" test -z "$(ls -A "$tmp/out-stop-$i")"
    fi
done

# Signing: the release signed with a test CA's code-signing certificate
# (made here, tests/win32/test-certificates.sh), checked by osslsigncode on
# this side; a wrong password stops the release before anything is written.
# Unsigned, the result says what candidates will see.
check "unsigned, the result tells of SmartScreen's warning" \
    grep -q 'Windows 已保护你的电脑' "$tmp/the clean list, through the open dialog.result"
# shellcheck source=test-certificates.sh
. "$src/tests/win32/test-certificates.sh"
mkdir "$tmp/certs"
password='Kit-2027!ok'
if (cd "$tmp/certs" && make_certificates "$password") >"$tmp/certs/openssl.log" 2>&1; then
    pass "openssl made a test CA and a code-signing certificate"
else
    sed 's/^/    | /' "$tmp/certs/openssl.log"
    fail "openssl made a test CA and a code-signing certificate"
fi
# name|password|outcome
mapfile -t table <<'CASES'
signed with the office's certificate|right|made
a wrong certificate password|wrong|failed
CASES
for i in "${!table[@]}"; do
    IFS='|' read -r name which outcome <<<"${table[$i]}"
    out=$tmp/out-sign-$i/发布
    mkdir -p "$tmp/out-sign-$i"
    given=$password
    [ "$which" = right ] || given=not-$password
    {
        steps_open argument "$work/名单.xlsx"
        echo "set OutputFolder $out"
        echo "set ConfirmedIds "
        echo "set PfxPath $tmp/certs/good.pfx"
        echo "set PfxPassword $given"
        echo make
        echo "outcome $outcome 300"
        echo "text Outcome $tmp/$name.outcome"
        echo "text Result $tmp/$name.result"
        [ "$outcome" = failed ] || echo "copy CopySums $tmp/$name.sums"
        printf 'close\nexits 20\n'
    } >"$tmp/$name.steps"
    run "$name"
    if [ "$outcome" = made ]; then
        made "$name" "$out" "$tmp/truth-changed.csv"
        check "$name: osslsigncode verifies the stamped .exe's signature with the test CA" \
            osslsigncode verify -CAfile "$tmp/certs/ca.pem" -in "$out/score-query.exe"
        check "$name: the result names the signer" \
            grep -q '已用「霁县教育局测试签名（good）」的代码签名证书签名' "$tmp/$name.result"
        check "$name: the password is nowhere in the tool's folder" \
            bash -c '! grep -rqF -- "$1" "$2"' _ "$password" "$kit"
    else
        check "$name: the outcome says the password is wrong" grep -q '密码不对' "$tmp/$name.outcome"
        check "$name: no output folder, nothing beside it" test -z "$(ls -A "$tmp/out-sign-$i")"
    fi
done
finish
