# Sourced by the scripts that start servers and programs for a test.
# stopPid PID: ends PID and waits for it: TERM (after CONT, in case it was
# paused on purpose), a second to go, then KILL. Always succeeds.
stopPid() {
    local pid=$1 i
    [ -n "$pid" ] || return 0
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || return 0
    for i in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
