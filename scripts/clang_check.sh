#!/usr/bin/env bash
# Builds with the second compiler, clang 14 (Debian 12's, the compiler of
# the fuzz configuration), unoptimised (clang's warnings do not depend on
# the optimiser, and this keeps CI within its time), with warnings as
# errors: every layer library, and the test and benchmark programs whose
# sources g++ 12 accepted and clang once refused (aggregates initialised with
# parentheses). The whole tree, tests and benchmarks included, builds with
# clang too (README, "Building by hand"); CI builds only this part of it, to
# keep within its time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if ! dpkg -s clang-14 >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y clang-14
fi
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so another clone of the tree hits the same cache.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
cmake -S . -B build/clang-check -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DCMAKE_CXX_COMPILER=clang++-14 -DZERVA_TESTS=ON -DZERVA_BENCH=ON "${launcher[@]}"
cmake --build build/clang-check -j "$jobs" --target zerva_libraries \
  test_components_foundation test_platform_controls test_reporting print_bench
