#!/usr/bin/env bash
# The demonstration as a user runs it: mistakes on the command line and
# files that cannot be read or written end with a message naming them and
# exit status 1, a FIFO among them without waiting for a writer, and the
# input is opened once; relative
# paths are the caller's folder's, and the output names where each file
# went; a failed print leaves no spool file behind.
# Usage: demo_command_line_test.sh ZERVA_DEMO WORK_FOLDER
set -uo pipefail
demo=$1
work=$2
rm -rf "$work"
mkdir -p "$work/run/out" "$work/tmp"
cd "$work/run"
# A small sales file keeps the full runs short.
cat > sales.csv <<'EOF'
Region;Product;Salesman;Date;Quantity;Amount
North;Tea;Ann;2023-01-05;3;30.5
North;Coffee;Bob;2023-02-11;1;12
South;Tea;Bob;2024-03-20;2;21
South;Coffee;Ann;2024-03-21;5;60
EOF
failures=0

# demo STATUS ARGS...: runs the demonstration in the run folder, with its
# temporary folder under work; its exit status must be STATUS. A run that
# waits for minutes is stopped (status 124).
demo() {
  local status=$1
  shift
  shown="zerva_demo $*"
  output=$(TMPDIR="$work/tmp" timeout 300 "$demo" "$@" 2>&1)
  local actual=$?
  if [ "$actual" -ne "$status" ]; then
    fail "exit status $actual, expected $status"
  fi
}
fail() {
  echo "FAILED: $shown: $1"
  echo "$output"
  failures=$((failures + 1))
}
# shows LINE...: each line is a whole line of the last run's output.
shows() {
  for line in "$@"; do
    grep -Fxq -- "$line" <<<"$output" || fail "no line \"$line\""
  done
}

# The input is read by the library, which names it as its reads do: a
# file refused for its kind is named at the end of its links.
demo 1 missing.csv
shows "Error: Cannot open file \"$work/run/missing.csv\". No such file or directory"
mkfifo feed.csv
ln -s feed.csv feed_link.csv
mkdir data
ln -s ../feed.csv data/feed.csv
ln -s data data_link
for input in feed.csv feed_link.csv data_link/feed.csv; do
  demo 1 "$input"
  shows "Error: Cannot open file \"$work/run/feed.csv\". It is a FIFO (named pipe); a read takes only a regular file"
done
demo 1 data
shows "Error: Cannot open file \"$work/run/data\". It is a folder; a read takes only a regular file"
demo 1 sales.csv --save no_folder/demo.zcube
shows "Error: Cannot write the micro cube file $work/run/no_folder/demo.zcube: the folder $work/run/no_folder does not exist"
demo 1 sales.csv --chart
shows "Error: --chart needs a file name (the PNG file to write)"
demo 1 sales.csv --chart --timings
shows "Error: --chart needs a file name (the PNG file to write)"
demo 1 sales.csv other.csv
shows "Error: Two input files were given, sales.csv and other.csv; the demonstration reads one"
demo 1 --colour
shows "Error: Unknown option --colour (--help lists the options)"
# None of these got as far as writing a file.
shown="the refused runs"
if [ -n "$(ls -A "$work/tmp")" ] || [ -e zerva_demo_grid.png ]; then
  fail "a refused run wrote files: $(ls -A "$work/tmp" .)"
fi

# Relative paths are the caller's; the output names the full paths.
demo 0 sales.csv --save out/demo.zcube --chart out/chart.png
shows "Grid picture: $work/run/zerva_demo_grid.png" \
  "Saved the cube, Slice1, View1 and Grid1 as a micro cube file: $work/run/out/demo.zcube" \
  "Chart: 2 series of 2 points written to $work/run/out/chart.png"
for file in zerva_demo_grid.png out/demo.zcube out/chart.png; do
  [ -s "$file" ] || fail "$work/run/$file was not written"
done

# The input is opened once, by the library's checked open: no name is
# looked at twice, so nothing put in its place in between is waited on.
# (LeakSanitizer cannot work under a tracer; the other runs check leaks.)
shown="zerva_demo sales.csv, its opens traced"
if ! command -v strace >/dev/null; then
  fail "strace is missing (scripts/deps.sh installs it)"
elif ! TMPDIR="$work/tmp" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -e trace=open,openat -o "$work/opens.txt" \
    "$demo" sales.csv --picture "" --save out/traced.zcube >/dev/null 2>&1; then
  fail "the traced run failed"
else
  opens=$(grep -c '"[^"]*/\?sales\.csv"' "$work/opens.txt")
  [ "$opens" -eq 1 ] || fail "the input was opened $opens times: $(grep 'sales\.csv' "$work/opens.txt")"
fi

# The printer's job is written, then copying it fails: the spool goes too.
demo 1 sales.csv --picture "" --save out/print.zcube --print /dev/full
grep -q "^Error: Cannot write the PDF file /dev/full: " <<<"$output" || fail "no error naming /dev/full"
if [ -n "$(ls -A "$work/tmp")" ]; then
  fail "the failed print left files behind: $(find "$work/tmp")"
fi

[ "$failures" -eq 0 ] && echo "All demonstration command-line checks passed"
exit $((failures > 0))
