#!/usr/bin/env bash
# sanitizers.sh SOURCE_DIR BUILD_DIR [cmake -D options]
#
# Configures, builds and tests a second tree with AddressSanitizer (leak
# checks included) and UndefinedBehaviorSanitizer; see cmake/Sanitizers.cmake.
# Its built-in roster is tests/fixtures/asan-roster.csv, the first 40 records
# of the sample: sealed at full strength in 3 s on two cores, where the 1277
# of the sample take a minute and a half. Every test runs except those that
# check the build rather than this tree's code, and run in the normal build:
# test_build_values (configure checks), test_package (CPack, lintian) and
# test_deploy_guide (two uninstrumented builds of a scratch copy).
#
# Built at -Og (Debug, so Qt's own Q_ASSERTs are on too): it compiles in
# two thirds of the time -O2 took, its tests run as fast (their time goes
# into libsodium, Qt and waiting for windows), and UBSan's object-size check,
# which GCC makes only when optimising, is kept. The normal build is -O2.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: sanitizers.sh SOURCE_DIR BUILD_DIR [cmake -D options]" >&2; exit 2; }
src=$(cd "$1" && pwd)
build=$2
shift 2

gen=()
[ -f "$build/CMakeCache.txt" ] || gen=(-G Ninja)
# CMAKE_PROJECT_INCLUDE brings in the option even where the top-level
# CMakeLists.txt does not include it; its include guard keeps it single.
cmake -S "$src" -B "$build" "${gen[@]}" \
    -DCMAKE_PROJECT_INCLUDE="$src/cmake/Sanitizers.cmake" \
    -DSCORE_QUERY_SANITIZE=address,undefined \
    -DSCORE_QUERY_ROSTER="$src/tests/fixtures/asan-roster.csv" \
    -DSCORE_QUERY_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g" \
    "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# Options given by the caller come last and so win.
asan=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export ASAN_OPTIONS="$asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$src/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
    -E '^(test_build_values|test_package|test_deploy_guide)$'
