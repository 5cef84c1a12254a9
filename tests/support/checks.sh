# Sourced by the shell tests: each check prints "ok: NAME" or "FAIL: NAME",
# and finish prints the count and exits non-zero if anything failed.
passed=0 failed=0

pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAIL: $1"; }
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}
# check NAME COMMAND...: one check, passing when COMMAND succeeds.
check() {
    local name=$1
    shift
    if "$@"; then pass "$name"; else fail "$name"; fi
}
