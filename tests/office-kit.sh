#!/usr/bin/env bash
# office-kit.sh BUILD_DIR CASES_DIR: both office kits made from the built
# trees by tools/kit/make-kit.sh, twice, and checked as an office gets them:
# the files, the size limit, their SHA256SUMS, the same bytes each time, the
# stock programs unchanged, the guide's encoding and line ends, the practice
# workbooks (dated from SOURCE_DATE_EPOCH; the clean one passes the check,
# the other fails with the faults planted in it); then the unpacked Linux kit
# alone (no build tool on PATH) releases and proves its clean practice
# workbook against the true values make-xlsx.py --roster wrote (CASES_DIR).
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: office-kit.sh BUILD_DIR CASES_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
cases=$(cd "$2" && pwd) || exit 2
src=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/office-kit.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/checks.sh
. "$src/tests/support/checks.sh"

win32=$(sed -n 's/^SCORE_QUERY_WIN32_TREE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ ! -f "$win32/bin/rostergen.exe" ]; then
    fail "the Windows tree's rostergen.exe is not built ($win32/bin/rostergen.exe): ./dev build builds it"
    finish
fi
make_kit="$src/tools/kit/make-kit.sh"
version=9.9.9+kit
# 2027-01-01T00:00:00Z, as the kits' files and the workbooks must be dated.
export SOURCE_DATE_EPOCH=1798761600
for run in 1 2; do
    if ! "$make_kit" "$build" "$tmp/run$run" "$version" >"$tmp/make$run.log" 2>&1; then
        cat "$tmp/make$run.log"
        fail "make-kit.sh, run $run"
        finish
    fi
done
pass "make-kit.sh writes both kits"
base=score-query-office-kit-$version
zip=$base-windows.zip tgz=$base-linux.tar.gz

check "the two runs' archives are byte-identical" \
    cmp -s "$tmp/run1/$zip" "$tmp/run2/$zip"
check "(the .tar.gz too)" cmp -s "$tmp/run1/$tgz" "$tmp/run2/$tgz"
limit=$("$make_kit" --max-bytes)
for archive in "$zip" "$tgz"; do
    size=$(stat -c %s "$tmp/run1/$archive")
    echo "$archive: $size bytes"
    check "$archive is at most $limit bytes ($size)" test "$size" -le "$limit"
done

mkdir "$tmp/win" "$tmp/linux"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$tmp/run1/$zip" "$tmp/win" || fail "the zip unpacks"
tar -C "$tmp/linux" -xzf "$tmp/run1/$tgz" || fail "the .tar.gz unpacks"
listing() { (cd "$1" && LC_ALL=C find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' '); }
win_files="rostergen.exe 发布工具.exe SHA256SUMS score-query.exe score-query.html 使用说明.txt 部署指南.html 练习名单.xlsx 练习名单-有错.xlsx"
linux_files="rostergen $win_files score-query"
want() { # want TOP NAME...: TOP and its files, as find lists them
    local top=$1 name
    shift
    { echo "./$top"; for name in "$@"; do echo "./$top/$name"; done; } | LC_ALL=C sort | tr '\n' ' '
}
# shellcheck disable=SC2086
check "the zip holds one folder with $win_files" \
    test "$(listing "$tmp/win")" = "$(want "$base-windows" $win_files)"
# shellcheck disable=SC2086
check "the .tar.gz holds one folder with $linux_files" \
    test "$(listing "$tmp/linux")" = "$(want "$base-linux" $linux_files)"
win=$tmp/win/$base-windows linux=$tmp/linux/$base-linux

for kit in "$win" "$linux"; do
    name=$(basename "$kit")
    check "$name: sha256sum -c SHA256SUMS" bash -c 'cd "$1" && sha256sum --quiet --strict -c SHA256SUMS' _ "$kit"
    check "$name: SHA256SUMS covers every other file" \
        test "$(sed 's/^[0-9a-f]\{64\}  //' "$kit/SHA256SUMS" | LC_ALL=C sort | tr '\n' ' ')" = \
        "$(cd "$kit" && LC_ALL=C ls | grep -vx SHA256SUMS | tr '\n' ' ')"
    for program in score-query score-query.exe score-query.html; do
        [ -e "$kit/$program" ] || continue
        check "$name: $program is the stock one" cmp -s "$kit/$program" "$build/stock/$program"
    done
    check "$name: rostergen.exe is the Windows tree's" cmp -s "$kit/rostergen.exe" "$win32/bin/rostergen.exe"
    check "$name: 发布工具.exe is the Windows tree's" cmp -s "$kit/发布工具.exe" "$win32/bin/发布工具.exe"
    # The guide as one page: its pictures inside it, nothing to fetch.
    check "$name: 部署指南.html is the guide" grep -q '<h1>笔试成绩查询程序：部署指南</h1>' "$kit/部署指南.html"
    check "$name: 部署指南.html holds every screenshot the guide shows" test \
        "$(grep -o 'src="data:image/png;base64,' "$kit/部署指南.html" | wc -l)" = \
        "$(grep -o '](screenshots/[^)]*\.png)' "$src/docs/deploy.zh.md" | wc -l)"
    check "$name: 部署指南.html loads nothing from elsewhere" \
        bash -c '! grep -Eq "(src|href)=\"(https?:|//|screenshots/)" "$1"' _ "$kit/部署指南.html"
done
check "the tar's entries are owned by 0 and dated alike" \
    bash -c 'tar -tvzf "$1" | awk "{print \$2, \$4, \$5}" | sort -u | grep -c . | grep -qx 1 &&
             tar -tvzf "$1" | awk "{print \$2}" | sort -u | grep -qx "0/0"' _ "$tmp/run1/$tgz"

# The short guide: Notepad's encoding and line ends on Windows, plain LF on Linux.
guide=$win/使用说明.txt
check "the Windows guide starts with a UTF-8 BOM" \
    test "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf
check "the Windows guide's every line ends in CRLF" \
    bash -c '! grep -qv $'"'"'\r$'"'"' "$1" && test "$(tail -c 2 "$1" | od -An -tx1 | tr -d " ")" = 0d0a' _ "$guide"
check "the Linux guide has no CR" bash -c '! grep -q $'"'"'\r'"'"' "$1"' _ "$linux/使用说明.txt"
check "the Windows guide is valid UTF-8" iconv -f UTF-8 -t UTF-8 -o /dev/null "$guide"
check "the Windows guide gives the release command in a cmd window" \
    grep -q 'rostergen.exe release --in 名单.xlsx --programs \. --out 发布 --seed ' "$guide"
check "the Windows guide's command carries the build's opslimit" \
    grep -q -- "--opslimit $(sed -n 's/^SCORE_QUERY_KDF_OPSLIMIT:[A-Z]*=//p' "$build/CMakeCache.txt") " "$guide"
check "the guide names 部署指南.html" grep -q '部署指南.html' "$guide"
check "the Windows guide starts from 发布工具.exe" grep -q '双击 发布工具.exe' "$guide"
check "the guide names the practice workbooks" grep -q '练习名单.xlsx 和 练习名单-有错.xlsx' "$guide"
# The kit travels beside the public packages; the seed stays with the office.
seed=$(sed -n 's/^SCORE_QUERY_BUILD_SEED:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$seed" ] || seed=$(tr -d '[:space:]' <"$build/build-seed.txt")
check "no kit file holds the build's seed" \
    bash -c '! grep -rqF -- "$1" "$2" "$3"' _ "$seed" "$win" "$linux"

# The practice workbooks: the same in both kits, dated as the kit, and what
# the kit's own rostergen finds in them.
for name in 练习名单.xlsx 练习名单-有错.xlsx; do
    check "$name is the same in both kits" cmp -s "$win/$name" "$linux/$name"
    check "$name: its document and zip entries are dated SOURCE_DATE_EPOCH" python3 -c '
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
core = z.read("docProps/core.xml").decode()
assert core.count("2027-01-01T00:00:00Z") == 2, core
assert {i.date_time for i in z.infolist()} == {(2027, 1, 1, 0, 0, 0)}' "$win/$name"
done
kit_check() { # kit_check NAME: the Linux kit's rostergen check of NAME, into $tmp/NAME.log
    (cd "$linux" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 ./rostergen check "$1") >"$tmp/$1.log" 2>&1
}
if kit_check 练习名单.xlsx && grep -qx '练习名单.xlsx: 1277 条记录，0 个错误，0 个警告（工作表「成绩」）' "$tmp/练习名单.xlsx.log"; then
    pass "练习名单.xlsx passes rostergen check: 1277 records, no error, no warning"
else
    cat "$tmp/练习名单.xlsx.log"
    fail "练习名单.xlsx passes rostergen check: 1277 records, no error, no warning"
fi
kit_check 练习名单-有错.xlsx
rc=$?
check "练习名单-有错.xlsx fails rostergen check (exit 1, got $rc)" test $rc -eq 1
# Each planted fault, where the office would find it in the sheet.
while IFS= read -r finding; do
    check "练习名单-有错.xlsx: $finding" grep -qF -- "练习名单-有错.xlsx$finding" "$tmp/练习名单-有错.xlsx.log"
done <<'FINDINGS'
:第 5 行 A5: 错误: 身份证号单元格是数字格式
:第 9 行 B9: 错误: 准考证号单元格是数字格式，存的是 10 位数
:第 13 行 C13: 错误: 姓名末尾有空格
:第 18 行 C18: 错误: 姓名中间第 2 个字符是U+200B（零宽空格）
:第 24 行 D24: 错误: 成绩单元格显示为「45.6」，存的是「45.555」
:第 31 行 D31: 错误: 成绩「75.1分」末尾多了「分」
:第 39 行 D39: 错误: 成绩为空
: 警告: 第 47 行是隐藏行
: 警告: 成绩列（D 列）有 1 个单元格显示的小数位数比存的少（如 D24
: 1277 条记录，7 个错误，2 个警告（工作表「成绩」）
FINDINGS

# The Linux kit alone: its own rostergen on its practice list, nothing of the build on PATH.
if (cd "$linux" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 ./rostergen release --in 练习名单.xlsx --programs . \
    --out 发布 --seed office-kit --title 测试标题 --phone 0551-1234567 --test-fixture) >"$tmp/release.log" 2>&1; then
    pass "the Linux kit's rostergen releases 练习名单.xlsx from the kit folder"
else
    cat "$tmp/release.log"
    fail "the Linux kit's rostergen releases 练习名单.xlsx from the kit folder"
fi
for program in score-query score-query.exe score-query.html; do
    check "the release holds $program" test -s "$linux/发布/$program"
done
check "the release's SHA256SUMS checks" bash -c 'cd "$1/发布" && sha256sum --quiet -c SHA256SUMS' _ "$linux"
records=$(($(wc -l <"$cases/truth.csv") - 1))
for program in score-query score-query.exe score-query.html; do
    check "the released $program answers every record's true value" \
        bash -c 'cd "$1" && env -i PATH=/usr/bin:/bin ./rostergen verify --program "发布/$2" --in "$3/truth.csv" >"$4/verify.log" 2>&1 &&
                 grep -q "^核对完毕：$5 名考生全部查询正确" "$4/verify.log"' _ "$linux" "$program" "$cases" "$tmp" "$records"
done
finish
