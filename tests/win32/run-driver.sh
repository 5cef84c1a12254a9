#!/usr/bin/env bash
# run-driver.sh DPI DRIVER.exe [ARGS...]: inside a zh-session.sh session,
# sets LogPixels to DPI, runs the driver under Wine with --dpi DPI, and
# leaves the session at 96 dpi again for whatever runs next.
set -euo pipefail
[ $# -ge 2 ] || {
    echo "usage: run-driver.sh DPI DRIVER.exe [ARGS...]" >&2
    exit 2
}
dpi=$1
driver=$2
shift 2
"$SQ_WINE_ENV/set-dpi.sh" "$dpi"
[ "$dpi" = 96 ] || trap '"$SQ_WINE_ENV/set-dpi.sh" 96' EXIT
wine "$driver" --dpi "$dpi" "$@" | tr -d '\r'
