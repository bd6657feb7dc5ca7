#!/usr/bin/env bash
# run.sh -- builds the benchmarks in Release and runs them.
#
#   bench/run.sh [ARGS]           every benchmark (five repetitions each), then the
#                                 table of each family and size against the
#                                 floor; ARGS replace the default flags of the
#                                 binary (e.g. --benchmark_filter=zigzag)
#   bench/run.sh --check [FILE]   status, counts and checksums of stitches, tags,
#                                 words and element records of every benchmark
#                                 pattern; with FILE, compared with that file
#
# Build directory: $VRN_BENCH_DIR (default build-bench in the source tree).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VRN_BENCH_DIR:-$here/build-bench}"
jobs="$(nproc 2>/dev/null || echo 4)"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

for pkg in g++ cmake make libbenchmark-dev; do
    installed "$pkg" && continue
    if [ "$(id -u)" -ne 0 ]; then
        echo "run.sh: missing Debian package $pkg (apt-get install -y $pkg as root)" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "$pkg"
done

cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVRN_BENCH=ON -DVRN_WINDOWS=OFF -DVRN_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j"$jobs" --target vrn_bench >/dev/null
bench="$build_dir/bench/vrn_bench"

if [ "${1:-}" = "--check" ]; then
    if [ -n "${2:-}" ]; then
        "$bench" --check | diff -u "$2" - && echo "run.sh: every pattern's output matches $2"
    else
        "$bench" --check
    fi
    exit
fi
# By default five repetitions of each benchmark: the table takes the fastest.
[ $# -eq 0 ] && set -- --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.2
exec "$bench" "$@"
