#!/usr/bin/env bash
# maker-shots.sh MAKER_DRIVER.exe HOST_BUILD WIN32_BIN SHOTS_DIR PREFIX_DIR
#
# Pictures of the release window (发布工具.exe) from the unpacked Windows
# kit, as the deployment guide's practice goes, at 96 dpi into SHOTS_DIR and
# at 144 dpi into SHOTS_DIR/144dpi: empty, the practice list loaded,
# working, the release made, the findings of the practice list with faults,
# and the question when it is closed while working (kit-*.png; ./dev shots
# copies those at 96 dpi into docs/screenshots/). The practice list's 1277
# candidates are released at the default strength, which takes minutes on
# few cores: ./dev shots runs it, no test does (test_win32_maker drives the
# same states on 40). Each DPI has a Chinese session of its own
# (zh-session.sh, a prefix PREFIX_DIR-DPI kept for later runs) on a
# 1920x1200 desktop, where the window fits at 144 dpi too, with the kit on
# its drive C: as an office would have it. Exit status 77 while the Windows
# tree builds no 发布工具.exe.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
# shellcheck source=maker-lib.sh
. "$here/maker-lib.sh"

# Inside the session: the kit on C:, the window driven through the guide's
# practice (docs/deploy.zh.md §2 and §6) with the kit's practice workbooks.
if [ "${1:-}" = --inside ]; then
    driver=$2 host=$3 dir=$4 dpi=$5
    c=$WINEPREFIX/drive_c
    rm -rf "$c/kit-layout" "$c/成绩查询发布工具"
    maker_kit "$host" "$c/kit-layout" || exit 1
    # Under a short name, as an office unpacks it.
    mv "$maker_kit_dir" "$c/成绩查询发布工具"
    kit='C:\成绩查询发布工具'
    sealing=封装
    cat >"$c/shots.steps" <<STEPS
exe $kit\发布工具.exe
start
shot $dir/kit-empty.png
choose $kit\练习名单.xlsx
wait-text Count 60 名考生
set Title 练习
set Phone 0551-1234567
shot $dir/kit-loaded.png
make
wait-text Stage 300 $sealing
shot $dir/kit-working.png
outcome made 1800
shot $dir/kit-done.png
choose $kit\练习名单-有错.xlsx
wait-text Count 60 个错误
make
outcome failed 60
shot $dir/kit-findings.png
choose $kit\练习名单.xlsx
wait-text Count 60 名考生
make
wait-text Stage 300 $sealing
close
wait-dialog 20
shot $dir/kit-closing.png
answer yes
exits 60
STEPS
    maker_drive "$driver" "$c/shots.steps" "$dpi"
    exit
fi

[ $# -eq 5 ] || {
    echo "usage: maker-shots.sh MAKER_DRIVER.exe HOST_BUILD WIN32_BIN SHOTS_DIR PREFIX_DIR" >&2
    exit 2
}
driver=$1 host=$2 win32bin=$3 shots=$4 prefix=$5
# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
if [ ! -f "$win32bin/发布工具.exe" ]; then
    echo "skip: this Windows tree builds no 发布工具.exe ($win32bin)"
    exit 77
fi
for dpi in 96 144; do
    dir=$shots
    [ "$dpi" = 96 ] || dir=$shots/${dpi}dpi
    mkdir -p "$dir"
    rm -f "$dir"/kit-*.png
    log=$(mktemp "${TMPDIR:-/tmp}/maker-shots.XXXXXX")
    # Out of any session of the caller's: a session's DPI and desktop are its own.
    if env -u SQ_WINE_ENV -u WINEPREFIX -u DISPLAY "$here/env/zh-session.sh" --dir "$prefix-$dpi" \
        --dpi "$dpi" --desktop 1920x1200 -- "$here/maker-shots.sh" --inside "$driver" "$host" "$dir" "$dpi" >"$log" 2>&1; then
        pass "the window's six states at $dpi dpi"
    else
        sed 's/^/    | /' "$log"
        fail "the window's six states at $dpi dpi"
    fi
    rm -f "$log"
    for state in empty loaded working findings done closing; do
        check "kit-$state.png at $dpi dpi" test -s "$dir/kit-$state.png"
    done
done
finish
