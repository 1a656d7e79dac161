#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time over a copy of its seed corpus:
#   fuzz.sh FUZZER CORPUS_DIR [SECONDS] [FINDINGS_DIR]
# The seeds (and the regression inputs kept among them) are replayed first.
# A crash, hang, leak or sanitizer report leaves its input in FINDINGS_DIR,
# prints the report and the status line, and makes the script fail.
set -euo pipefail
fuzzer=$1
corpus=$2
seconds=${3:-45}
findings=${4:-$(dirname "$fuzzer")/findings/$(basename "$fuzzer")}
name=$(basename "$fuzzer")

[ -x "$fuzzer" ] || { echo "$name: no fuzz target at $fuzzer" >&2; exit 2; }
[ -d "$corpus" ] || { echo "$name: no seed corpus at $corpus" >&2; exit 2; }
mkdir -p "$findings"
# The targets that read files write each input to a file: keep those in
# memory where the machine offers a tmpfs.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp -- "$corpus"/* "$work/corpus/"

started=$(date +%s)
status=0
TMPDIR="$work" "$fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1 || status=$?
elapsed=$(( $(date +%s) - started ))
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)

if [ "$status" -eq 0 ]; then
  tail -n 12 "$work/log"
  echo "$name: passed, ${runs:-?} runs in ${elapsed} s over $(ls "$corpus" | wc -l) seeds"
else
  # The report: everything from the first sanitizer or libFuzzer error line.
  report=$(sed -n '/^broken promise:\|^==[0-9]*==\|runtime error:\|^SUMMARY:\|^ALARM:/,$p' "$work/log" | head -n 200 || true)
  if [ -n "$report" ]; then echo "$report"; else tail -n 50 "$work/log"; fi
  echo "$name: FAILED (exit $status) after ${elapsed} s; the input is kept in $findings:"
  ls -l "$findings"
fi
exit "$status"
