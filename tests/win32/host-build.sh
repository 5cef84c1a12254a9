#!/usr/bin/env bash
# host-build.sh SOURCE_DIR HOST_BUILD SODIUM_ROOT UNISTRING_ROOT: the Windows tree's
# configure step against the Linux tree it takes its icon and host tools
# from. Without one, with a folder that is none, with one configured but not
# built, and with one of another checkout, it must stop with a message that
# says so; with the real one it configures, and the stock program it would
# build takes none of that tree's build values: its version resource is the
# project's, and a changed title in the Linux tree changes nothing here.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: host-build.sh SOURCE_DIR HOST_BUILD SODIUM_ROOT UNISTRING_ROOT" >&2; exit 2; }
src=$(cd "$1" && pwd) || exit 2
host=$(cd "$2" && pwd) || exit 2
sodium=$3 unistring=$4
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
        -DSCORE_QUERY_SODIUM_ROOT="$sodium" -DSCORE_QUERY_UNISTRING_ROOT="$unistring" "$@" >"$log" 2>&1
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
if grep -qF "\"FileVersion\", \"$(value CMAKE_PROJECT_VERSION)\"" "$last/generated/app/win32/ScoreQuery.rc" 2>/dev/null; then
    pass "the resource script has the project's version"
else
    fail "the resource script lacks the project's version $(value CMAKE_PROJECT_VERSION)"
fi
# Another title in a copy of the host tree: the same tree configured on it
# generates the same files, byte for byte.
mkdir -p "$tmp/retitled"
cp -a "$host/CMakeCache.txt" "$host/icon" "$tmp/retitled/"
sed -i 's/^SCORE_QUERY_APP_TITLE:STRING=.*/SCORE_QUERY_APP_TITLE:STRING=另一个标题/' "$tmp/retitled/CMakeCache.txt"
cp -a "$last/generated" "$tmp/generated-before"
if cmake -S "$src" -B "$last" -DSCORE_QUERY_HOST_BUILD="$tmp/retitled" >"$tmp/retitled.log" 2>&1 &&
    diff -r "$tmp/generated-before" "$last/generated" >"$tmp/generated.diff"; then
    pass "what the Windows tree generates does not follow the host's build values"
else
    tail -n 15 "$tmp/retitled.log"
    head -n 20 "$tmp/generated.diff"
    fail "the Windows tree's generated files follow the host's title"
fi

finish
