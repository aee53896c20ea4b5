#!/usr/bin/env bash
# Builds the README's by-hand Release configuration with its benchmarks
# (warnings as errors) and runs each benchmark once with a minimal time, so
# that optimised builds and benchmarks cannot rot. The tests run in the
# sanitizer build (scripts/test.sh); building them again optimised would
# take CI past its time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so another clone of the tree hits the same cache.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERVA_TESTS=OFF \
  -DZERVA_BENCH=ON "${launcher[@]}"
cmake --build build/release-check -j "$jobs"
benches=$(find build/release-check/bench -maxdepth 1 -type f -executable -name '*_bench' | sort)
if [ -z "$benches" ]; then
  echo "no benchmark programs were built (is Google Benchmark installed?)" >&2
  exit 1
fi
for bench in $benches; do
  echo "== $bench"
  "$bench" --benchmark_min_time=0.000001
done

# Another CMake project's use of the library: install this build into a
# temporary prefix, then build the consumer example against the installed
# package (find_package(ZervaCube); nothing of the library is rebuilt) and
# run it on the bundled sample.
consumer=$(mktemp -d)
trap 'rm -rf "$consumer"' EXIT
cmake --install build/release-check --prefix "$consumer/prefix" >/dev/null
cmake -S examples/consumer -B "$consumer/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$consumer/prefix" "${launcher[@]}"
cmake --build "$consumer/build"
totals=$("$consumer/build/cube_totals" data/sales.csv)
echo "$totals"
if [ "$totals" != "2000 records, amount 118175.40" ]; then
  echo "the consumer example printed unexpected totals" >&2
  exit 1
fi
