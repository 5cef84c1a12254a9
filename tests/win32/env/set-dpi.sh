#!/usr/bin/env bash
# set-dpi.sh N: inside a zh-session.sh session, sets LogPixels to N and
# restarts the prefix's Wine processes (the virtual desktop among them), so
# that everything started from now on runs at N, as after a log-in.
set -euo pipefail
[ $# -eq 1 ] && [[ $1 =~ ^[0-9]+$ ]] || {
    echo "usage: set-dpi.sh N" >&2
    exit 2
}
[ -n "${WINEPREFIX:-}" ] || {
    echo "set-dpi.sh: run it inside zh-session.sh" >&2
    exit 2
}
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
# The server writes the registry out as it stops.
wineserver -k 2>/dev/null || true
wineserver -w
