#!/usr/bin/env bash
# Builds the library and runs the demonstration on the bundled sample data.
# The demonstration runs in the caller's folder: relative paths given to it
# are taken from there, and its default grid picture is written there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DZERVA_TESTS=OFF
cmake --build "$root/build/release" -j "$(nproc)" --target zerva_demo
"$root/build/release/examples/zerva_demo" "$@"
