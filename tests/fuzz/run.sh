#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build folder Release/fuzz) and runs them one after
# another, each for the given number of seconds (default 600), starting from the committed seeds in
# tests/fuzz/corpus/<target>/. New inputs collect in Release/fuzz/corpus/<target>/, crashing ones
# in Release/fuzz/crashes/. Without clang it says so and succeeds. Fails when any target fails.
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
set -u
seconds=${1:-600}
shift || true
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/Release/fuzz
if ! command -v clang++ > /dev/null || ! command -v clang > /dev/null; then
    echo "fuzz: clang is not installed; the fuzz targets are skipped"
    exit 0
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(level image font palette wave settings script leveltext png ogg demo)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON > /dev/null || exit 1
cmake --build "$build" --target fuzzers || exit 1

status=0
mkdir -p "$build/crashes"
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    log=$build/fuzz_$t.log
    # Memory bounds: a demo is read into a small multiple of its bytes, so a memory bomb fails it.
    limits="-rss_limit_mb=2048 -malloc_limit_mb=1024"
    [ "$t" = demo ] && limits="-rss_limit_mb=512 -malloc_limit_mb=64"
    # shellcheck disable=SC2086
    "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 $limits \
        -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
        "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" > "$log" 2>&1
    rc=$?
    # The last count is the fuzzer's own (a child that faulted inside the Ogg check prints one too).
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
    echo "fuzz_$t: ${seconds}s, ${execs:-?} runs, coverage ${cov:-?} edges, exit $rc"
    if [ $rc -ne 0 ]; then
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5
        status=1
    fi
done
exit $status
