#!/usr/bin/env bash
# Builds the fuzzers with clang (if needed) and runs them one after the
# other: the roster intake, the payload reader, then the .xlsx reader, a
# third of the time each.
#   fuzz/run-fuzz.sh [BUILD_DIR [SECONDS [WORKERS]]]
# BUILD_DIR defaults to build/fuzz, SECONDS to 60 (both together), WORKERS
# to 1 (one process). New inputs go to a temporary corpus seeded from
# fuzz/corpus (the intake) or the seeds the build wrote into
# BUILD_DIR/payload-corpus (the payload) and BUILD_DIR/xlsx-corpus (the
# .xlsx reader), so the source tree is never written; a crashing input is
# left in BUILD_DIR/fuzz-artifacts/. Exits non-zero on any crash, leak,
# timeout or broken invariant.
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
artifacts=$build_dir/fuzz-artifacts
mkdir -p "$artifacts"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
work_root=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
trap 'rm -rf "$work_root"' EXIT

# fuzz NAME WHAT SECONDS SEEDS [OPTION...]: one target for SECONDS, its logs
# in BUILD_DIR/fuzz-logs/NAME/; exits on a crash.
fuzz() {
    local name=$1 what=$2 secs=$3 seeds=$4
    shift 4
    local fuzzer=$build_dir/fuzz_$name logs=$build_dir/fuzz-logs/$name work=$work_root/$name
    rm -rf "$logs"
    mkdir -p "$logs" "$work"
    # The first corpus directory is the one libFuzzer writes to; the seeds
    # after it are only read.
    local args=(
        "$work" "$seeds" "$@"
        -timeout=10 -rss_limit_mb=2048
        -max_total_time="$secs" -print_final_stats=1
        -artifact_prefix="$artifacts/"
    )
    echo "run-fuzz: fuzzing $what for ${secs}s with $workers worker(s)"
    local rc=0
    if [ "$workers" -eq 1 ]; then
        "$fuzzer" "${args[@]}" >"$logs/fuzz-0.log" 2>&1 || rc=$?
    else
        # In jobs mode libFuzzer writes one fuzz-N.log per job into the
        # current directory.
        (cd "$logs" && "$fuzzer" "${args[@]}" -jobs="$workers" -workers="$workers") \
            >"$logs/jobs.log" 2>&1 || rc=$?
    fi

    local executions=0 log n
    for log in "$logs"/fuzz-*.log; do
        [ -f "$log" ] || continue
        n=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
        executions=$((executions + ${n:-0}))
    done
    echo "run-fuzz: $name: $executions executions"

    local crashes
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
}

# The time split, not added: the intake, the payload, the .xlsx reader the rest.
intake_seconds=$((seconds / 3))
[ "$intake_seconds" -ge 1 ] || intake_seconds=1
payload_seconds=$((seconds / 3))
[ "$payload_seconds" -ge 1 ] || payload_seconds=1
xlsx_seconds=$((seconds - intake_seconds - payload_seconds))
[ "$xlsx_seconds" -ge 1 ] || xlsx_seconds=1
fuzz intake "the roster intake" "$intake_seconds" "$here/corpus" -dict="$here/csv.dict" -max_len=4096
fuzz payload "the payload reader" "$payload_seconds" "$build_dir/payload-corpus" -max_len=4096
fuzz xlsx "the .xlsx reader" "$xlsx_seconds" "$build_dir/xlsx-corpus" -dict="$here/xlsx.dict" -max_len=16384
echo "run-fuzz: no crash"
