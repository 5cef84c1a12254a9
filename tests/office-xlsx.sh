#!/usr/bin/env bash
# office-xlsx.sh ROSTERGEN STOCK_DIR CASES_DIR SOURCE_DIR: rostergen on the
# workbooks that make-xlsx.py --roster writes from the sample roster, the
# ways a CSV export gets wrong. (a) is released and every record proven
# against the true values, not against the workbook; (b) is refused naming
# the column; (c) gives each planted fault at its cell; (d) passes with its
# confirmations, and is refused with them once an ID cell is a number.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: office-xlsx.sh ROSTERGEN STOCK_DIR CASES_DIR SOURCE_DIR" >&2; exit 2; }
rostergen=$1 stock=$2 cases=$3 src=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/office-xlsx.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/checks.sh
. "$src/tests/support/checks.sh"

# has FILE TEXT: FILE holds the line part TEXT.
has() { grep -qF -- "$2" "$1"; }

# (a) 0-decimal scores, tickets with leading zeros, a title row, 身份证号码.
mkdir "$tmp/programs"
ln -s "$stock/score-query" "$tmp/programs/score-query"
if "$rostergen" release --in "$cases/a-shown-rounded.xlsx" --programs "$tmp/programs" \
    --out "$tmp/a" --seed office-xlsx --title 测试标题 --phone 0551-1234567 --test-fixture \
    >"$tmp/a.log" 2>&1; then
    pass "(a) is released"
else
    cat "$tmp/a.log"
    fail "(a) is released"
fi
records=$(($(wc -l <"$cases/truth.csv") - 1))
check "(a) every record answers its true value" \
    bash -c '"$1" verify --program "$2/a/score-query" --in "$3/truth.csv" >"$2/a-verify.log" 2>&1 &&
             grep -q "^核对完毕：$4 名考生全部查询正确" "$2/a-verify.log"' _ "$rostergen" "$tmp" "$cases" "$records"
check "(a) says the display differs and names the column" has "$tmp/a.log" "成绩列（D 列）有 544 个单元格显示的小数位数比存的少"
check "(a) says the title row was skipped" has "$tmp/a.log" "a-shown-rounded.xlsx:第 1 行: 提示: 本行"
check "(a) says 身份证号码 is read as 身份证号" has "$tmp/a.log" "第 2 行 A2: 提示: 表头「身份证号码」按「身份证号」读取"
# A CSV export writes what the cells show: the rounded scores fail the proof.
sed -E '2,$ s/,([0-9]+)\.[0-9]+$/,\1/' "$cases/truth.csv" >"$tmp/rounded.csv"
if "$rostergen" verify --program "$tmp/a/score-query" --in "$tmp/rounded.csv" >"$tmp/rounded.log" 2>&1; then
    fail "the proof tells the true scores from the rounded ones"
else
    pass "the proof tells the true scores from the rounded ones"
fi

# (b) the IDs as number cells.
"$rostergen" check "$cases/b-numeric-ids.xlsx" >"$tmp/b.log" 2>&1
check "(b) is refused" test $? -eq 1
check "(b) names the column first" bash -c 'grep -m1 -v "提示: 本行\|提示: 表头" "$1" | grep -q "提示: 身份证号列（A 列）的 .* 条是同一个问题"' _ "$tmp/b.log"
check "(b) names a cell" has "$tmp/b.log" "b-numeric-ids.xlsx:第 3 行 A3: 错误: 身份证号单元格是数字格式"

# (c) the planted faults, each at its cell.
"$rostergen" check "$cases/c-faults.xlsx" >"$tmp/c.log" 2>&1
check "(c) is refused" test $? -eq 1
while read -r cell; do
    case $cell in
    *、*) check "(c) hidden rows $cell" has "$tmp/c.log" "警告: 第 $cell 行是隐藏行" ;;
    *) check "(c) the fault in $cell" has "$tmp/c.log" "第 ${cell#?} 行 $cell: 错误: " ;;
    esac
done <"$cases/c-faults.txt"
check "(c) the short numeric ticket says its zeros are lost" has "$tmp/c.log" "开头的 0 已经丢失"
check "(c) the decimals say what the cell shows and holds" has "$tmp/c.log" "显示为「45.6」，存的是「45.555」"

# (d) IDs that truly end in 000.
if "$rostergen" check --confirm-file "$cases/d-confirmed-ids.txt" "$cases/d-confirm.xlsx" >"$tmp/d.log" 2>&1; then
    pass "(d) passes with its confirmations"
else
    cat "$tmp/d.log"
    fail "(d) passes with its confirmations"
fi
"$rostergen" check "$cases/d-confirm.xlsx" >"$tmp/d-none.log" 2>&1
check "(d) is refused without them" test $? -eq 1
"$rostergen" check --confirm-file "$cases/d-confirmed-ids.txt" "$cases/d-confirm-numeric.xlsx" >"$tmp/d-numeric.log" 2>&1
check "(d) with a numeric ID cell is refused" test $? -eq 1
check "(d) says why the confirmations are refused" has "$tmp/d-numeric.log" "错误: 不能确认末尾为 000 的身份证号"

# Files that are not what the office thinks they are.
cp "$cases/d-confirm.xlsx" "$tmp/名单.csv"
"$rostergen" check "$tmp/名单.csv" >"$tmp/renamed.log" 2>&1
check "an .xlsx named .csv is read as one, and said so" has "$tmp/renamed.log" "提示: 文件名是 .csv，内容却是 .xlsx 工作簿：已按 .xlsx 读取"
printf '\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1' >"$tmp/名单.xls"
head -c 4096 /dev/zero >>"$tmp/名单.xls"
"$rostergen" check "$tmp/名单.xls" >"$tmp/xls.log" 2>&1
check "an .xls is refused saying to save it as .xlsx or CSV UTF-8" has "$tmp/xls.log" "另存为“Excel 工作簿（*.xlsx）”或“CSV UTF-8（逗号分隔）”"
"$rostergen" check "$tmp/没有这个.xlsx" >"$tmp/missing.log" 2>&1
check "a missing file says what to check" has "$tmp/missing.log" "没有这个.xlsx: 错误: 找不到这个文件；请检查文件名"
"$rostergen" check "$tmp" >"$tmp/folder.log" 2>&1
check "a folder says to name the file in it" has "$tmp/folder.log" "错误: 这是一个文件夹，不是名单文件"
finish
