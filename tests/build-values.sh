#!/usr/bin/env bash
# build-values.sh SOURCE_DIR: each wrong build value must stop CMake's
# configure step with a message naming it; a right one must pass that check.
set -uo pipefail
src=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/build-values.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0 passed=0

expect() { # expect fail|pass PATTERN -DVAR=value...
    local want=$1 pattern=$2
    shift 2
    local dir="$tmp/b$((passed + failed))" out rc
    out=$(cmake -S "$src" -B "$dir" "$@" 2>&1)
    rc=$?
    if [ "$want" = fail ] && { [ $rc -eq 0 ] || ! grep -q -- "$pattern" <<<"$out"; }; then
        echo "FAIL: $* should have stopped configure with '$pattern'"
        failed=$((failed + 1))
    elif [ "$want" = pass ] && grep -q -- "$pattern" <<<"$out"; then
        echo "FAIL: $* was refused: $(grep -m1 -A2 'CMake Error' <<<"$out")"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
    rm -rf "$dir"
}

expect fail SCORE_QUERY_CONTACT_PHONE -DSCORE_QUERY_CONTACT_PHONE=123
expect fail SCORE_QUERY_CONTACT_PHONE -DSCORE_QUERY_CONTACT_PHONE=0551-123456
expect fail SCORE_QUERY_CONTACT_PHONE "-DSCORE_QUERY_CONTACT_PHONE=0551 1234567"
expect fail SCORE_QUERY_KDF_OPSLIMIT -DSCORE_QUERY_KDF_OPSLIMIT=0
expect fail SCORE_QUERY_KDF_OPSLIMIT -DSCORE_QUERY_KDF_OPSLIMIT=1 -DSCORE_QUERY_KDF_MEMLIMIT_MIB=64
expect fail SCORE_QUERY_KDF_OPSLIMIT -DSCORE_QUERY_KDF_OPSLIMIT=three
expect fail SCORE_QUERY_KDF_MEMLIMIT_MIB -DSCORE_QUERY_KDF_MEMLIMIT_MIB=32
expect fail SCORE_QUERY_KDF_MEMLIMIT_MIB -DSCORE_QUERY_KDF_MEMLIMIT_MIB=8192
expect fail SCORE_QUERY_ROSTER -DSCORE_QUERY_ROSTER="$tmp/no-such.csv"
expect fail SCORE_QUERY_APP_TITLE -DSCORE_QUERY_APP_TITLE=
expect fail SCORE_QUERY_APP_TITLE '-DSCORE_QUERY_APP_TITLE=a"b'
expect fail SCORE_QUERY_BUILD_SEED '-DSCORE_QUERY_BUILD_SEED=a b'
expect fail SCORE_QUERY_SCORE_DECIMALS -DSCORE_QUERY_SCORE_DECIMALS=4
expect fail SCORE_QUERY_SCORE_DECIMALS -DSCORE_QUERY_SCORE_DECIMALS=two
expect fail SCORE_QUERY_SCORE_MAX -DSCORE_QUERY_SCORE_MAX=0
expect fail SCORE_QUERY_SCORE_MAX -DSCORE_QUERY_SCORE_MAX=1001
expect fail SCORE_QUERY_CONFIRMED_IDS -DSCORE_QUERY_CONFIRMED_IDS=340828199208151001
expect fail SCORE_QUERY_CONFIRMED_IDS '-DSCORE_QUERY_CONFIRMED_IDS=340828199208151000;3408281992081510000'
expect pass 'CMake Error' -DSCORE_QUERY_CONTACT_PHONE=0551-1234567 -DSCORE_QUERY_KDF_OPSLIMIT=2 \
    -DSCORE_QUERY_KDF_MEMLIMIT_MIB=128 -DSCORE_QUERY_BUILD_SEED=office-2024.v1 \
    "-DSCORE_QUERY_APP_TITLE=霁县 笔试成绩查询" -DSCORE_QUERY_SCORE_DECIMALS=3 \
    -DSCORE_QUERY_SCORE_MAX=150 "-DSCORE_QUERY_CONFIRMED_IDS=340828199208151000, 340102199203016000"

# A refused confirmation is named by its place, never printed: logs travel.
out=$(cmake -S "$src" -B "$tmp/ids" -DSCORE_QUERY_CONFIRMED_IDS=3408281992081510000 2>&1)
if grep -q 3408281992081510000 <<<"$out"; then
    echo "FAIL: a refused SCORE_QUERY_CONFIRMED_IDS entry was printed whole"
    failed=$((failed + 1))
else
    passed=$((passed + 1))
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
