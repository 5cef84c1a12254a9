#!/usr/bin/env bash
# Builds the intake fuzzer with clang (if needed) and runs it.
#   fuzz/run-fuzz.sh [BUILD_DIR [SECONDS [WORKERS]]]
# BUILD_DIR defaults to build/fuzz, SECONDS to 60, WORKERS to 1 (one
# process). New inputs go to a temporary corpus seeded from fuzz/corpus, so
# the source tree is never written; a crashing input is left in
# BUILD_DIR/fuzz-artifacts/. Exits non-zero on any crash, leak, timeout or
# broken invariant.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build_dir=${1:-build/fuzz}
seconds=${2:-60}
workers=${3:-1}
case "$seconds$workers" in
*[!0-9]*) echo "usage: $0 [BUILD_DIR [SECONDS [WORKERS]]]" >&2; exit 2 ;;
esac
[ "$workers" -ge 1 ] || { echo "run-fuzz: WORKERS must be at least 1" >&2; exit 2; }

command -v clang++ >/dev/null || {
    echo "run-fuzz: clang++ not found; install clang and libclang-rt-14-dev" >&2
    exit 1
}
mkdir -p "$build_dir"
if ! {
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        gen=()
        command -v ninja >/dev/null && gen=(-G Ninja)
        cmake -S "$here" -B "$build_dir" "${gen[@]}" -DCMAKE_CXX_COMPILER=clang++
    fi
    cmake --build "$build_dir" --parallel "$(nproc)"
} >"$build_dir/fuzz-build.log" 2>&1; then
    cat "$build_dir/fuzz-build.log" >&2
    echo "run-fuzz: build failed" >&2
    exit 1
fi

build_dir=$(cd "$build_dir" && pwd)
fuzzer=$build_dir/fuzz_intake
artifacts=$build_dir/fuzz-artifacts
logs=$build_dir/fuzz-logs
mkdir -p "$artifacts"
rm -rf "$logs"
mkdir -p "$logs"
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-intake.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The first corpus directory is the one libFuzzer writes to; fuzz/corpus
# after it is only read.
args=(
    "$work" "$here/corpus"
    -dict="$here/csv.dict"
    -max_len=4096 -timeout=10 -rss_limit_mb=2048
    -max_total_time="$seconds" -print_final_stats=1
    -artifact_prefix="$artifacts/"
)
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

echo "run-fuzz: fuzzing the roster intake for ${seconds}s with $workers worker(s)"
rc=0
if [ "$workers" -eq 1 ]; then
    "$fuzzer" "${args[@]}" >"$logs/fuzz-0.log" 2>&1 || rc=$?
else
    # In jobs mode libFuzzer writes one fuzz-N.log per job into the current
    # directory.
    (cd "$logs" && "$fuzzer" "${args[@]}" -jobs="$workers" -workers="$workers") \
        >"$logs/jobs.log" 2>&1 || rc=$?
fi

executions=0
for log in "$logs"/fuzz-*.log; do
    [ -f "$log" ] || continue
    n=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    executions=$((executions + ${n:-0}))
done
echo "run-fuzz: $executions executions"

crashes=$(grep -l -E '^==[0-9]+== ?ERROR|^SUMMARY: |invariant violated' "$logs"/*.log || true)
if [ "$rc" -ne 0 ] || [ -n "$crashes" ]; then
    echo "run-fuzz: FAILED (exit status $rc); new inputs in $artifacts/:" >&2
    find "$artifacts" -type f -newer "$work" >&2
    for log in ${crashes:-"$logs"/fuzz-0.log}; do
        echo "--- $log" >&2
        grep -E -A 12 'invariant violated|==ERROR|runtime error|deadly signal|Test unit written' "$log" |
            head -n 60 >&2 || tail -n 40 "$log" >&2
    done
    exit 1
fi
if [ "$executions" -eq 0 ]; then
    echo "run-fuzz: FAILED: no executions counted; see $logs/" >&2
    exit 1
fi
echo "run-fuzz: no crash"
