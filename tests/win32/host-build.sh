#!/usr/bin/env bash
# host-build.sh SOURCE_DIR HOST_BUILD SODIUM_ROOT: the Windows tree's
# configure step against the Linux tree it takes its artefacts from. Without
# one, with a folder that is none, with one configured but not built, and
# with one of another checkout, it must stop with a message that says so;
# with the real one, the generated build config carries that tree's title,
# phone number and version. A roster the Linux tree has not proven (no proof
# stamp) is not compiled.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: host-build.sh SOURCE_DIR HOST_BUILD SODIUM_ROOT" >&2; exit 2; }
src=$(cd "$1" && pwd) || exit 2
host=$(cd "$2" && pwd) || exit 2
sodium=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/host-build.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

n=0
# configure EXPECT WHAT [-D...]: EXPECT is "ok" or a text the error must hold.
configure() {
    local expect=$1 what=$2
    shift 2
    n=$((n + 1))
    local dir=$tmp/tree-$n log=$tmp/tree-$n.log
    cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchains/MinGW64.cmake" \
        -DSCORE_QUERY_SODIUM_ROOT="$sodium" "$@" >"$log" 2>&1
    local rc=$?
    if [ "$expect" = ok ]; then
        if [ $rc -eq 0 ]; then pass "$what: configures"; else
            tail -n 15 "$log"
            fail "$what: configure failed"
        fi
    elif [ $rc -ne 0 ] && tr -s ' \n' ' ' <"$log" | grep -qF -- "$expect"; then
        pass "$what: stops with '$expect'"
    else
        tail -n 15 "$log"
        fail "$what: expected a configure error with '$expect' (exit $rc)"
    fi
    last=$dir
}

configure "SCORE_QUERY_HOST_BUILD is not set" "no host tree given"
configure "no CMake build tree at" "a folder that is no build tree" -DSCORE_QUERY_HOST_BUILD="$tmp"

# A tree that was configured from these sources but has not been built yet.
mkdir -p "$tmp/unbuilt"
grep -E '^(CMAKE_HOME_DIRECTORY|CMAKE_PROJECT_VERSION|SCORE_QUERY_APP_TITLE|SCORE_QUERY_CONTACT_PHONE):' \
    "$host/CMakeCache.txt" >"$tmp/unbuilt/CMakeCache.txt"
configure "is configured but not built" "a host tree not yet built" -DSCORE_QUERY_HOST_BUILD="$tmp/unbuilt"

mkdir -p "$tmp/other"
sed "s|^CMAKE_HOME_DIRECTORY:\([A-Z]*\)=.*|CMAKE_HOME_DIRECTORY:\1=$tmp/elsewhere|" \
    "$tmp/unbuilt/CMakeCache.txt" >"$tmp/other/CMakeCache.txt"
mkdir -p "$tmp/elsewhere"
configure "was configured from the sources at" "a host tree of another checkout" \
    -DSCORE_QUERY_HOST_BUILD="$tmp/other"

configure ok "the real host tree" -DSCORE_QUERY_HOST_BUILD="$host"
value() { sed -n "s/^$1:[A-Z]*=//p" "$host/CMakeCache.txt"; }
config=$last/generated/app/win32/BuildConfig.h
for v in SCORE_QUERY_APP_TITLE SCORE_QUERY_CONTACT_PHONE; do
    if grep -qF "u\"$(value $v)\"" "$config" 2>/dev/null; then
        pass "BuildConfig.h has the host's $v"
    else
        fail "BuildConfig.h lacks the host's $v '$(value $v)'"
    fi
done
if grep -qF "\"FileVersion\", \"$(head -n 1 "$(value SCORE_QUERY_RELEASE_VERSION_FILE)")\"" "$last/generated/app/win32/ScoreQuery.rc" 2>/dev/null; then
    pass "the resource script has the host's version"
else
    fail "the resource script lacks the host's version"
fi

# The same tree with its proof failed: the stamp is gone, and the sealed roster
# must not be compiled into a Windows program (dry runs: nothing is built).
mkdir -p "$tmp/unproven/sq_roster_builtin"
cp "$host/CMakeCache.txt" "$tmp/unproven/"
cp "$host/sq_roster_builtin/SealedRosterData.cpp" "$tmp/unproven/sq_roster_builtin/"
configure ok "a host tree whose proof failed" -DSCORE_QUERY_HOST_BUILD="$tmp/unproven"
if ninja -C "$last" -n sq_roster_builtin >"$tmp/unproven.log" 2>&1; then
    fail "the unproven roster would be compiled"
elif grep -qF "proof.stamp" "$tmp/unproven.log"; then
    pass "the unproven roster is not compiled: the build stops at the missing proof"
else
    cat "$tmp/unproven.log"
    fail "the build stopped, but not at the proof"
fi
touch "$tmp/unproven/sq_roster_builtin/proof.stamp"
if ninja -C "$last" -n sq_roster_builtin >"$tmp/proven.log" 2>&1; then
    pass "once proven, the roster is compiled"
else
    cat "$tmp/proven.log"
    fail "the proven roster is not compiled"
fi

finish
