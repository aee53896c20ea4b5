#!/usr/bin/env bash
# Builds the library and runs the demonstration on the bundled sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZERVA_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target zerva_demo
./build/release/examples/zerva_demo "$@"
