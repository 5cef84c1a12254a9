#!/usr/bin/env bash
# run-x11.sh [--screen WxH] [--no-wm] [--] COMMAND [ARGS...]
#
# Runs COMMAND on a fresh virtual X server (Xvfb) with openbox managing it,
# then tears both down and exits with COMMAND's exit code. Each run picks its
# own free display (-displayfd) and keeps its state in its own temporary
# directory, so any number can run side by side (ctest -j).
#
# COMMAND sees DISPLAY, QT_QPA_PLATFORM=xcb, RUN_X11_WM (openbox or none)
# and, with openbox, RUN_X11_WM_PID: a test may pause its own window manager
# to play a slow one. --no-wm leaves the display unmanaged, for checking the
# fallbacks.
# Exit code 125: the X server or window manager could not be started.
set -uo pipefail

screen=1280x1024
wm=openbox
while [ $# -gt 0 ]; do
    case "$1" in
    --screen)
        [ $# -ge 2 ] || { echo "run-x11: --screen needs WxH" >&2; exit 125; }
        screen=$2
        shift 2
        ;;
    --screen=*)
        screen=${1#--screen=}
        shift
        ;;
    --no-wm)
        wm=none
        shift
        ;;
    --)
        shift
        break
        ;;
    -*)
        echo "run-x11: unknown option $1" >&2
        exit 125
        ;;
    *)
        break
        ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: run-x11.sh [--screen WxH] [--no-wm] [--] COMMAND [ARGS...]" >&2
    exit 125
fi
if ! [[ $screen =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "run-x11: --screen wants WxH, got '$screen'" >&2
    exit 125
fi
for tool in Xvfb xprop; do
    command -v "$tool" >/dev/null || { echo "run-x11: $tool is not installed" >&2; exit 125; }
done
if [ "$wm" = openbox ] && ! command -v openbox >/dev/null; then
    echo "run-x11: openbox is not installed" >&2
    exit 125
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/run-x11.XXXXXX") || exit 125
xvfb_pid=
wm_pid=
cmd_pid=

# shellcheck source=support/stop-pid.sh
. "$(dirname "${BASH_SOURCE[0]}")/support/stop-pid.sh"

cleanup() {
    # The server last: what runs on it must not see it vanish.
    stopPid "$cmd_pid"
    stopPid "$wm_pid"
    stopPid "$xvfb_pid"
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    echo "run-x11: $1" >&2
    local log
    for log in "$tmp"/*.log; do
        [ -s "$log" ] && sed "s|^|run-x11: $(basename "$log"): |" "$log" >&2
    done
    exit 125
}

# Bounded wait; a loaded machine running many of these at once is slow.
waitFor() {
    local what=$1 pid=$2 i
    shift 2
    for i in $(seq 200); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || fail "$what exited while starting"
        sleep 0.05
    done
    fail "$what did not become ready within 10 s"
}

# A parent-death signal takes the server and the command down even if this
# script is killed outright; openbox then loses its display and exits.
deathsig=()
if setpriv --help 2>/dev/null | grep -q -- --pdeathsig; then
    deathsig=(setpriv --pdeathsig TERM --)
fi

# -displayfd makes the server choose a free display and report it once it
# accepts connections.
"${deathsig[@]}" Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset \
    3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
waitFor Xvfb "$xvfb_pid" grep -q '^[0-9][0-9]*$' "$tmp/display"
export DISPLAY=":$(head -n1 "$tmp/display")"

if [ "$wm" = openbox ]; then
    # Openbox reads and writes its files under XDG dirs: keep them throwaway
    # so the user's own configuration never changes what the tests see.
    mkdir -p "$tmp/home" "$tmp/config" "$tmp/cache" "$tmp/data"
    HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" \
        XDG_DATA_HOME="$tmp/data" openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
    wm_pid=$!
    # Openbox announces itself (_NET_SUPPORTING_WM_CHECK) before it has
    # finished starting; the client list comes once it manages windows.
    wmReady() {
        local props
        props=$(xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST 2>/dev/null) || return 1
        [ "$(grep -c 'window id' <<<"$props")" -eq 2 ]
    }
    waitFor openbox "$wm_pid" wmReady
fi

export QT_QPA_PLATFORM=xcb RUN_X11_WM=$wm
if [ -n "$wm_pid" ]; then
    export RUN_X11_WM_PID=$wm_pid
else
    unset RUN_X11_WM_PID
fi
unset WAYLAND_DISPLAY
# In the background so a signal to this script is handled at once; the
# explicit redirection keeps the caller's standard input (or /dev/null where
# there is none, as in CI).
(exec 9<&0) 2>/dev/null || exec 0</dev/null
"${deathsig[@]}" "$@" <&0 &
cmd_pid=$!
wait "$cmd_pid"
rc=$?
cmd_pid=
exit "$rc"
