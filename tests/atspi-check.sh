#!/usr/bin/env bash
# atspi-check.sh [--damaged] PROGRAM
#
# Starts PROGRAM on its own X display (run-x11.sh), session bus and AT-SPI
# accessibility bus, then has atspi_tree.py look at it from outside, as a
# screen reader would. --damaged: PROGRAM's payload is missing or damaged; it
# must say so in its one alert and end with exit status 1 once that is closed.
#
# Accessibility is switched on the way a desktop does it (the bus launcher's
# --a11y=1), not by forcing Qt: the check covers Qt noticing it by itself.
# Exit 0: every check passed; 1: a check failed; 77: the accessibility stack
# cannot run on this machine (the reason is printed); 125: no X server.
set -uo pipefail

self=${BASH_SOURCE[0]}
[[ $self == */* ]] || self=./$self
here=$(cd "${self%/*}" && pwd)
# Debian's python3, not whatever python3 comes first: the Atspi bindings are
# Debian packages.
python=/usr/bin/python3

skip() {
    echo "atspi-check: SKIP: $1"
    exit 77
}

findLauncher() {
    local p
    for p in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$p" ] && { echo "$p"; return 0; }
    done
    return 1
}

if [ "${1:-}" != --inside ]; then
    mode=normal
    [ "${1:-}" = --damaged ] && mode=damaged && shift
    if [ $# -ne 1 ]; then
        echo "usage: atspi-check.sh [--damaged] PROGRAM" >&2
        exit 2
    fi
    [ -x "$1" ] || { echo "atspi-check: $1 is not an executable" >&2; exit 2; }
    command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed (Debian: dbus-daemon)"
    command -v dbus-send >/dev/null || skip "dbus-send is not installed (Debian: dbus-bin)"
    launcher=$(findLauncher) || skip "at-spi-bus-launcher is not installed (Debian: at-spi2-core)"
    "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
        2>/dev/null || skip "$python cannot import Atspi (Debian: python3-gi, gir1.2-atspi-2.0)"
    exec "$here/run-x11.sh" -- "$here/atspi-check.sh" --inside "$launcher" "$1" "$mode"
fi

# Inside, on this run's own DISPLAY.
launcher=$2
program=$3
mode=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/atspi-check.XXXXXX") || exit 1
bus_pid=
launcher_pid=
program_pid=
check_pid=

# Everything started here goes down with this script, even one killed
# outright: a bus left behind would live on forever. (dbus-run-session leaves
# its bus and command running when it is killed, hence a bus of our own.)
deathsig=()
if setpriv --help 2>/dev/null | grep -q -- --pdeathsig; then
    deathsig=(setpriv --pdeathsig TERM --)
fi

# shellcheck source=support/stop-pid.sh
. "$here/support/stop-pid.sh"
cleanup() {
    stopPid "$check_pid"
    stopPid "$program_pid"
    stopPid "$launcher_pid"
    stopPid "$bus_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

showLog() {
    [ -s "$work/$1.log" ] && sed "s|^|atspi-check: $1: |" "$work/$1.log"
}

# The launcher puts its bus socket under XDG_RUNTIME_DIR: a private one keeps
# runs side by side from meeting.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
# Nothing forces Qt's bridge on or off; only the bus's own switch counts.
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY NO_AT_BRIDGE

"${deathsig[@]}" dbus-daemon --session --nofork --print-address=3 \
    3>"$work/session-address" >"$work/session.log" 2>&1 &
bus_pid=$!
for _ in $(seq 200); do
    [ -s "$work/session-address" ] && break
    kill -0 "$bus_pid" 2>/dev/null || break
    sleep 0.05
done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/session-address")
if [ -z "$DBUS_SESSION_BUS_ADDRESS" ]; then
    showLog session
    skip "dbus-daemon did not start a session bus within 10 s"
fi
export DBUS_SESSION_BUS_ADDRESS

"${deathsig[@]}" "$launcher" --launch-immediately --a11y=1 >"$work/launcher.log" 2>&1 &
launcher_pid=$!

# Asking org.a11y.Bus before it is owned would have the session bus start a
# second launcher, without --a11y=1: wait for this one to own the name.
owned=
for _ in $(seq 200); do
    owned=$(dbus-send --session --reply-timeout=5000 --print-reply=literal \
        --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null)
    [[ $owned == *true* ]] && break
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.05
done
address=
if [[ $owned == *true* ]]; then
    address=$(dbus-send --session --reply-timeout=5000 --print-reply=literal \
        --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')
fi
if [ -z "$address" ]; then
    showLog launcher
    kill -0 "$launcher_pid" 2>/dev/null \
        || skip "at-spi-bus-launcher exited without an accessibility bus"
    skip "at-spi-bus-launcher did not bring up the accessibility bus within 10 s"
fi

# The registry is what screen readers ask; it starts on first use.
registry=
for _ in $(seq 200); do
    registry=$(dbus-send --bus="$address" --reply-timeout=5000 --print-reply=literal \
        --dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
        org.freedesktop.DBus.Properties.Get \
        string:org.a11y.atspi.Accessible string:ChildCount 2>/dev/null)
    [ -n "$registry" ] && break
    sleep 0.05
done
if [ -z "$registry" ]; then
    showLog launcher
    skip "the AT-SPI registry (at-spi2-registryd) did not answer within 10 s"
fi
echo "atspi-check: accessibility bus at ${address%%,*}"

"${deathsig[@]}" "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# setpriv execs, so the pid is the program's own, as the checker needs.
# In the background so that a signal to this script is handled at once.
damaged=()
[ "$mode" = damaged ] && damaged=(--damaged)
"${deathsig[@]}" "$python" "$here/atspi_tree.py" --pid "$program_pid" "${damaged[@]}" &
check_pid=$!
wait "$check_pid"
rc=$?
check_pid=
if [ "$mode" = damaged ]; then
    # Its alert closed, the program ends, and says it failed.
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        echo "atspi-check: FAIL: the program still runs 5 s after its alert was closed"
        rc=1
    else
        wait "$program_pid"
        status=$?
        program_pid=
        if [ "$status" -eq 1 ]; then
            echo "atspi-check: PASS: the program ended with exit status 1"
        else
            echo "atspi-check: FAIL: the program ended with exit status $status, not 1"
            rc=1
        fi
    fi
elif ! kill -0 "$program_pid" 2>/dev/null; then
    echo "atspi-check: FAIL: the program exited during the check"
    rc=1
fi
if [ "$rc" -ne 0 ]; then
    showLog program
    showLog launcher
    rc=1
fi
exit "$rc"
