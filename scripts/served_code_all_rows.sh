#!/usr/bin/env bash
# Runs every row of the served-code table (tests/editors/served_code): one
# process per core, each taking every n-th row of every action
# (ZERVA_SCENE_PART), then prints the rows run, the time and each failing
# row with its cause. Exits non-zero when a row fails.
#
#   scripts/served_code_all_rows.sh [test program] [processes]
#
# The program defaults to the sanitizer build's; the processes to the cores.
# Each failing row's whole output is kept in the folder it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/test/tests/test_editors_served_code}
jobs=${2:-$(nproc)}
logs=$(mktemp -d "${TMPDIR:-/tmp}/served_code_rows.XXXXXX")
mkdir -p "$logs/reports"
start=$(date +%s)
pids=()
for ((i = 0; i < jobs; i++)); do
  env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX ZERVA_ALL_ROWS=1 ZERVA_SCENE_PART="$i/$jobs" \
    ZERVA_SCENE_REPORTS="$logs/reports" \
    "$program" --gtest_brief=1 --gtest_filter='Actions/ServedCode.*' >"$logs/part$i.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
seconds=$(($(date +%s) - start))
rows=$(sed -n 's/^.*: [0-9]* call outs, [0-9]* rows; running \([0-9]*\) .*$/\1/p' "$logs"/part*.log |
  awk '{ n += $1 } END { print n + 0 }')
failed=$(cat "$logs"/part*.log | grep -c '^FAILED row ' || true)
grep -h '^FAILED row ' "$logs"/part*.log | sort -t/ -k1,1 -k2,2n || true
# What ended a part before its rows did (a failure outside the rows).
grep -h -B2 -A8 'Failure$\|with nothing freed\|no call out fired' "$logs"/part*.log | grep -v '^FAILED row ' | head -40 || true
echo "served-code table: $rows rows, $failed failed, ${seconds} s on $jobs processes (logs: $logs)"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
