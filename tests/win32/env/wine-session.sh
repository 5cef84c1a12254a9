#!/usr/bin/env bash
# wine-session.sh [--dir DIR] [--screen WxH] [--wm] [--] CMD [ARGS...]
#
# Runs CMD with a private Wine prefix (DIR: --dir, else $WINE_SESSION_DIR,
# else ./wine-prefix) on a private virtual X server, then stops that prefix's
# wineserver and the X server, and exits with CMD's exit status. The prefix is
# made once (wineboot -i) and kept for later runs.
#
# CMD sees WINEPREFIX, DISPLAY and WINEDEBUG (-all unless already set), so
# `wine prog.exe`, or ctest with wine as the cross-compiling emulator, runs
# inside the session. --wm starts openbox for tests that need a window
# manager. Sessions with distinct DIRs run side by side; two on the same DIR
# take turns, since one's teardown would stop the other's wineserver.
# Exit status 125: the session itself could not be set up.
set -euo pipefail

dir=${WINE_SESSION_DIR:-$PWD/wine-prefix}
screen=1024x768
wm=no
usage() {
    echo "usage: wine-session.sh [--dir DIR] [--screen WxH] [--wm] [--] CMD [ARGS...]" >&2
    exit 125
}
while [ $# -gt 0 ]; do
    case "$1" in
    --dir)
        [ $# -ge 2 ] || usage
        dir=$2
        shift 2
        ;;
    --dir=*)
        dir=${1#--dir=}
        shift
        ;;
    --screen)
        [ $# -ge 2 ] || usage
        screen=$2
        shift 2
        ;;
    --screen=*)
        screen=${1#--screen=}
        shift
        ;;
    --wm)
        wm=yes
        shift
        ;;
    --)
        shift
        break
        ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || usage
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || usage

fail() {
    echo "wine-session: $1" >&2
    exit 125
}
needed=(wine wineboot wineserver Xvfb flock)
[ "$wm" = yes ] && needed+=(openbox xprop)
for tool in "${needed[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (see tools/deps/packages.sh win32)"
done

mkdir -p "$dir" || fail "cannot create $dir"
dir=$(cd "$dir" && pwd)
state=$(mktemp -d "${TMPDIR:-/tmp}/wine-session.XXXXXX") || fail "no temporary directory"

xvfb_pid=
wm_pid=
cmd_pid=
# shellcheck source=../../support/stop-pid.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../support/stop-pid.sh"
cleanup() {
    # CMD's whole process group: what it left running goes too.
    if [ -n "$cmd_pid" ]; then
        kill -TERM -- "-$cmd_pid" 2>/dev/null || true
        stopPid "$cmd_pid"
        kill -KILL -- "-$cmd_pid" 2>/dev/null || true
    fi
    # Every Wine process of this prefix, and the server, whatever CMD left.
    WINEPREFIX=$dir wineserver -k 2>/dev/null || true
    WINEPREFIX=$dir wineserver -w 2>/dev/null || true
    stopPid "$wm_pid"
    stopPid "$xvfb_pid"
    rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# One session per prefix at a time.
exec 8>"$dir.lock"
flock 8

# The X server and CMD die with this script even if it is killed outright.
deathsig=()
if setpriv --help 2>/dev/null | grep -q -- --pdeathsig; then
    deathsig=(setpriv --pdeathsig TERM --)
fi

waitFor() {
    local what=$1 pid=$2 i
    shift 2
    for i in $(seq 200); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || fail "$what exited while starting: $(tail -n 5 "$state/$what.log" 2>/dev/null)"
        sleep 0.05
    done
    fail "$what did not become ready within 10 s"
}

# -displayfd: the server takes a free display and says which once it is up.
"${deathsig[@]}" Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset \
    3>"$state/display" >"$state/Xvfb.log" 2>&1 8>&- &
xvfb_pid=$!
waitFor Xvfb "$xvfb_pid" grep -q '^[0-9][0-9]*$' "$state/display"
export DISPLAY=":$(head -n1 "$state/display")"

if [ "$wm" = yes ]; then
    mkdir -p "$state/home"
    HOME="$state/home" XDG_CONFIG_HOME="$state/home" openbox --sm-disable \
        >"$state/openbox.log" 2>&1 8>&- &
    wm_pid=$!
    wmReady() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    waitFor openbox "$wm_pid" wmReady
fi

export WINEPREFIX=$dir
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries or file associations written into the user's desktop.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d}

if [ ! -f "$dir/.wine-session-ready" ]; then
    echo "wine-session: creating the Wine prefix $dir (once)" >&2
    start=$(date +%s%N)
    # No Mono or Gecko: they are not packaged, and asking for them would
    # open a dialog nobody answers.
    if ! WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" wineboot -i \
        >"$state/wineboot.log" 2>&1 8>&- || ! wineserver -w; then
        tail -n 20 "$state/wineboot.log" >&2
        fail "wineboot -i failed for $dir"
    fi
    touch "$dir/.wine-session-ready"
    ms=$((($(date +%s%N) - start) / 1000000))
    echo "wine-session: prefix ready after $((ms / 1000)).$(printf %03d $((ms % 1000))) s" >&2
fi

# In the background, so that a signal to this script is handled at once; the
# explicit redirection keeps the caller's standard input (or /dev/null where
# there is none). CMD does not inherit the prefix lock.
(exec 9<&0) 2>/dev/null || exec 0</dev/null
# Its own process group (setsid), so teardown reaches its children as well.
set +e
"${deathsig[@]}" setsid "$@" <&0 8>&- &
cmd_pid=$!
wait "$cmd_pid"
rc=$?
set -e
exit "$rc"
