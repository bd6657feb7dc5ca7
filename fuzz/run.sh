#!/usr/bin/env bash
# run.sh -- builds the fuzz targets with clang, libFuzzer, ASan and UBSan in
# their own build directory and runs each for a bounded time.
#
#   fuzz/run.sh [seconds]     seconds per target, default 60
#
# Each target starts from its seed corpus (fuzz/corpus/<target>) and the
# inputs that once failed (fuzz/regressions/<target>); what it finds new
# goes to the build directory, never into the tree, and is dropped at the
# next run so that loading it cannot outgrow the time bound.  A crash, a
# sanitizer report, a broken property or an input slower than the time-out
# fails the run; the input is left in <build>/artifacts/<target>/.
# Build directory: $VRN_FUZZ_BUILD_DIR (default build-fuzz-libfuzzer in the
# source tree).
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VRN_FUZZ_BUILD_DIR:-$here/build-fuzz-libfuzzer}"
jobs="$(nproc 2>/dev/null || echo 4)"
targets=(stno2gno gno2stno stitch_add creation_edit section_edit transform_edit check_edit streams)
# Some inputs are slow without hanging (the even-pitch search, lookups over
# the largest patterns); one input may take this long before it counts as
# a hang.
per_input_timeout=60

need=()
command -v clang++ >/dev/null || need+=(clang)
command -v cmake >/dev/null || need+=(cmake)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "run.sh: missing Debian packages: ${need[*]} (apt-get install -y ${need[*]})" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${need[@]}"
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVRN_FUZZ=ON -DVRN_TESTS=OFF -DVRN_WINDOWS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/vrn_fuzz_}"

failed=()
for t in "${targets[@]}"; do
    rm -rf "$build/corpus/$t"
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    regressions=()
    [ -d "$here/fuzz/regressions/$t" ] && regressions=("$here/fuzz/regressions/$t")
    echo "== fuzzing $t for $seconds s"
    # The fuzzer's running commentary goes to a log; its end is shown.
    log="$build/fuzz-$t.log"
    if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/vrn_fuzz_$t" -max_total_time="$seconds" -timeout="$per_input_timeout" \
            -max_len=8192 -use_value_profile=1 -print_final_stats=1 \
            -dict="$here/fuzz/records.dict" -artifact_prefix="$build/artifacts/$t/" \
            "$build/corpus/$t" "$here/fuzz/corpus/$t" "${regressions[@]}" >"$log" 2>&1; then
        failed+=("$t")
        tail -n 60 "$log"
    else
        grep -E '^stat::number_of_executed_units|^Done ' "$log" || tail -n 3 "$log"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "run.sh: failing inputs of ${failed[*]} are in $build/artifacts/" >&2
    exit 1
fi
echo "run.sh: no failure in ${targets[*]}"
