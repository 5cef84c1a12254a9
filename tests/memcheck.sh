#!/usr/bin/env bash
# memcheck.sh BUILD_DIR [TEST_FUNCTION...]
#
# Runs the query window's tests (BUILD_DIR/bin/test_form1, offscreen) under
# valgrind memcheck: an invalid read or write, a jump on uninitialised memory
# or a definitely lost block fails the run, as does a failing test. Test
# function names, if given, pick a subset. Suppressions, each with its
# reason, are read from every tests/valgrind/*.supp.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: memcheck.sh BUILD_DIR [TEST_FUNCTION...]" >&2; exit 2; }
build=$1
shift
src=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin/test_form1

command -v valgrind >/dev/null || { echo "memcheck: valgrind is not installed" >&2; exit 1; }
[ -x "$bin" ] || { echo "memcheck: no $bin; build the tests first" >&2; exit 1; }
# Valgrind cannot run a binary that carries a sanitizer runtime.
if ldd "$bin" | grep -qE 'lib(a|ub|t)san'; then
    echo "memcheck: $bin is a sanitizer build; use the normal build" >&2
    exit 1
fi

supp=()
for f in "$src"/tests/valgrind/*.supp; do
    [ -f "$f" ] && supp+=("--suppressions=$f")
done

export QT_QPA_PLATFORM=offscreen
exec valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    --num-callers=40 "${supp[@]}" "$bin" "$@"
