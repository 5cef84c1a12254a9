#!/usr/bin/env bash
# run-driver.sh DPI DRIVER.exe [ARGS...]: inside a zh-session.sh session,
# sets LogPixels to DPI and runs the driver under Wine with --dpi DPI.
set -euo pipefail
[ $# -ge 2 ] || {
    echo "usage: run-driver.sh DPI DRIVER.exe [ARGS...]" >&2
    exit 2
}
dpi=$1
driver=$2
shift 2
"$SQ_WINE_ENV/set-dpi.sh" "$dpi"
set -o pipefail
wine "$driver" --dpi "$dpi" "$@" | tr -d '\r'
