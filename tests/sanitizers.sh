#!/usr/bin/env bash
# sanitizers.sh [--build-only] SOURCE_DIR BUILD_DIR [cmake -D options]
#
# Configures, builds and (without --build-only) tests a second tree with AddressSanitizer (leak
# checks included) and UndefinedBehaviorSanitizer; see cmake/Sanitizers.cmake.
# It makes no release: its programs and tests run on fixture rosters stamped
# in at the test strength. Every test runs except those that check the
# build rather than this tree's code, or run none of the code it compiled,
# and run in the normal build: test_build_values (configure checks),
# test_package (CPack, lintian, on a release this tree does not make),
# test_release (rostergen, a host tool, uninstrumented here),
# test_deploy_guide (uninstrumented builds of a scratch copy),
# test_deploy_guide_rules and test_dev_outputs (the guide's parser, the dev
# script against stand-ins) and test_independent_open_* (Python reading the
# fixture's payload, the same bytes in both trees).
#
# Built at -Og with line tables only (-g1; Debug, so Qt's own Q_ASSERTs are
# on too): it compiles in well under two thirds of the time that -O2 -g
# took, its tests run as fast (their time goes into libsodium, Qt and
# waiting for windows), UBSan's object-size check, which GCC makes only when
# optimising, is kept, and a report names every frame, inlined ones
# included, by file and line as before. The normal build is -O2 -g.
set -euo pipefail
build_only=no
[ "${1:-}" = --build-only ] && build_only=yes && shift
[ $# -ge 2 ] || { echo "usage: sanitizers.sh [--build-only] SOURCE_DIR BUILD_DIR [cmake -D options]" >&2; exit 2; }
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
    -DSCORE_QUERY_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g1" \
    "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
[ $build_only = no ] || exit 0

# Options given by the caller come last and so win.
asan=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export ASAN_OPTIONS="$asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$src/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
    -E '^(test_build_values|test_package|test_office_kit|test_release|test_deploy_guide|test_deploy_guide_rules|test_dev_outputs|test_independent_open_.*)$'
