#!/usr/bin/env bash
# maker-shots.sh MAKER_DRIVER.exe HOST_BUILD WIN32_BIN CASES SOURCE_DIR SHOTS_DIR
#
# Pictures of the release window (发布工具.exe) from the unpacked Windows
# kit, inside a zh-session.sh session, at 96 dpi into SHOTS_DIR and at 144
# dpi into SHOTS_DIR/144dpi: empty, a workbook loaded, working, the findings
# of a list with faults, a release made, and the question when it is closed
# while working (kit-*.png; ./dev shots copies those at 96 dpi into
# docs/screenshots/). Leaves the session at 96 dpi. Exit status 77
# (skipped) while the Windows tree builds no 发布工具.exe.
set -uo pipefail
[ $# -eq 6 ] || {
    echo "usage: maker-shots.sh MAKER_DRIVER.exe HOST_BUILD WIN32_BIN CASES SOURCE_DIR SHOTS_DIR" >&2
    exit 2
}
driver=$1 host=$2 win32bin=$3 cases=$4 src=$5 shots=$6
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
# shellcheck source=maker-lib.sh
. "$src/tests/win32/maker-lib.sh"
if [ ! -f "$win32bin/发布工具.exe" ]; then
    echo "skip: this Windows tree builds no 发布工具.exe ($win32bin)"
    exit 77
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/maker-shots.XXXXXX")
trap '"$SQ_WINE_ENV/set-dpi.sh" 96; rm -rf "$tmp"' EXIT
sealing=封装

for dpi in 96 144; do
    dir=$shots
    [ "$dpi" = 96 ] || dir=$shots/${dpi}dpi
    mkdir -p "$dir" "$tmp/$dpi"
    rm -f "$dir"/kit-*.png
    # A fresh kit each time: the window starts with nothing remembered.
    if ! maker_kit "$host" "$tmp/$dpi"; then
        fail "make-kit.sh lays out the Windows kit"
        continue
    fi
    kit=$maker_kit_dir
    cp "$cases/a-shown-rounded.xlsx" "$tmp/$dpi/名单.xlsx"
    cp "$cases/c-faults.xlsx" "$tmp/$dpi/"
    cat >"$tmp/$dpi.steps" <<STEPS
exe $kit/发布工具.exe
start
shot $dir/kit-empty.png
choose $tmp/$dpi/名单.xlsx
wait-text Count 60 名考生
set Title 笔试成绩查询
set Phone 0551-1234567
set Seed 本单位记下的种子
set OutputFolder $tmp/$dpi/out/发布
shot $dir/kit-loaded.png
make
wait-text Stage 300 $sealing
shot $dir/kit-working.png
outcome made 300
shot $dir/kit-done.png
close
exits 20
start $tmp/$dpi/c-faults.xlsx
wait-text Count 60 个错误
set OutputFolder $tmp/$dpi/out-faults/发布
make
outcome failed 60
shot $dir/kit-findings.png
close
exits 20
start $tmp/$dpi/名单.xlsx
wait-text Count 60 名考生
set OutputFolder $tmp/$dpi/out-closing/发布
make
wait-text Stage 300 $sealing
close
wait-dialog 20
shot $dir/kit-closing.png
answer yes
exits 60
STEPS
    "$SQ_WINE_ENV/set-dpi.sh" "$dpi"
    if maker_drive "$driver" "$tmp/$dpi.steps" "$dpi" >"$tmp/$dpi.log"; then
        pass "the window's six states at $dpi dpi"
    else
        sed 's/^/    | /' "$tmp/$dpi.log"
        fail "the window's six states at $dpi dpi"
    fi
    for state in empty loaded working findings done closing; do
        check "kit-$state.png at $dpi dpi" test -s "$dir/kit-$state.png"
    done
done
finish
