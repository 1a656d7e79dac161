#!/usr/bin/env bash
# Runs the libFuzzer targets of a QUORVEL_FUZZ build. Three ways:
#
#   fuzz.sh FUZZER CORPUS_DIR [SECONDS] [FINDINGS_DIR]
#       one target for SECONDS (45) from a random seed.
#   fuzz.sh --replay RUNS SEED FUZZER CORPUS_DIR [FINDINGS_DIR]
#       one target: the whole corpus, then RUNS inputs from the fixed SEED.
#       The same commit always runs the same inputs; this is what the test
#       suite runs.
#   fuzz.sh --campaign BUILD_DIR [SECONDS] [TARGET...]
#       exploration: every target (or the named ones) in turn for SECONDS
#       (300) each, from random seeds. A finding is minimised and kept under
#       BUILD_DIR/fuzz/findings/<target>/; the campaign goes on with the next
#       target and fails at the end if anything was found.
#
# Each run fuzzes a copy of the corpus, so the seeds stay as they are, and
# the regression inputs kept among them are replayed first. A crash, hang,
# leak or sanitizer report leaves its input in the findings folder, prints
# the report and the status line, and makes the script fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Qt seeds its hashes at random per process; a fixed seed keeps the order of
# hashed containers, and so the coverage the fuzzer sees, the same each run.
export QT_HASH_SEED=0

# What starts each fuzzer: nothing, or (for --replay) a launcher that turns
# address randomisation off.
launcher=()

# The targets that read files write each input to a file: keep those in
# memory where the machine offers a tmpfs.
scratch=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi

# run_target FUZZER CORPUS FINDINGS LIBFUZZER_OPTION...
# Fuzzes a copy of CORPUS; prints the outcome and returns libFuzzer's status.
run_target() {
  local fuzzer=$1 corpus=$2 findings=$3
  shift 3
  local name work started elapsed runs status=0 report
  name=$(basename "$fuzzer")
  [ -x "$fuzzer" ] || { echo "$name: no fuzz target at $fuzzer" >&2; return 2; }
  [ -d "$corpus" ] || { echo "$name: no seed corpus at $corpus" >&2; return 2; }
  mkdir -p "$findings"
  work=$(mktemp -d "$scratch/$name.XXXXXX")
  mkdir "$work/corpus" "$work/tmp"
  cp -- "$corpus"/* "$work/corpus/"

  started=$(date +%s)
  TMPDIR="$work/tmp" ${launcher[@]+"${launcher[@]}"} "$fuzzer" "$@" -max_len=16384 -rss_limit_mb=2048 \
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
  rm -rf "$work"
  return "$status"
}

# minimise FUZZER FINDINGS: a smaller input for each new finding, beside it.
minimise() {
  local fuzzer=$1 findings=$2 input
  for input in "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-*; do
    [ -f "$input" ] || continue
    case $input in *.min) continue ;; esac
    [ -f "$input.min" ] && continue
    "$fuzzer" -minimize_crash=1 -runs=20000 -timeout=10 -exact_artifact_path="$input.min" "$input" \
      >"$input.minimise.log" 2>&1 || true
    if [ -f "$input.min" ]; then
      echo "  minimised: $input.min ($(stat -c %s "$input.min") bytes, from $(stat -c %s "$input"))"
    else
      echo "  could not minimise $input (see $input.minimise.log)"
    fi
  done
}

campaign() {
  local build=${1:?usage: fuzz.sh --campaign BUILD_DIR [SECONDS] [TARGET...]}
  local seconds=${2:-300}
  shift $(( $# < 2 ? $# : 2 ))
  local root targets=("$@") failed=() name fuzzer findings
  root=$(cd "$here/.." && pwd)
  if [ ${#targets[@]} -eq 0 ]; then
    for fuzzer in "$build"/fuzz/fuzz_*; do
      [ -x "$fuzzer" ] && [ -f "$fuzzer" ] && targets+=("$(basename "$fuzzer")")
    done
  fi
  [ ${#targets[@]} -gt 0 ] || { echo "fuzz.sh: no fuzz targets in $build/fuzz" >&2; return 2; }
  for name in "${targets[@]}"; do
    name=${name#fuzz_}
    fuzzer=$build/fuzz/fuzz_$name
    findings=$build/fuzz/findings/$name
    echo "== fuzz_$name: $seconds s, seed from the clock"
    if ! run_target "$fuzzer" "$root/fuzz/corpus/$name" "$findings" -max_total_time="$seconds" -timeout=10; then
      failed+=("fuzz_$name")
      minimise "$fuzzer" "$findings"
    fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: findings in ${failed[*]}; mend each, then copy its input into fuzz/corpus/<target>/"
    return 1
  fi
  echo "fuzz.sh: campaign over ${targets[*]}: nothing found"
}

case ${1:-} in
  --replay)
    runs=${2:?usage: fuzz.sh --replay RUNS SEED FUZZER CORPUS_DIR [FINDINGS_DIR]}
    seed=${3:?usage: fuzz.sh --replay RUNS SEED FUZZER CORPUS_DIR [FINDINGS_DIR]}
    fuzzer=${4:?usage: fuzz.sh --replay RUNS SEED FUZZER CORPUS_DIR [FINDINGS_DIR]}
    corpus=${5:?usage: fuzz.sh --replay RUNS SEED FUZZER CORPUS_DIR [FINDINGS_DIR]}
    findings=${6:-$(dirname "$fuzzer")/findings/$(basename "$fuzzer")}
    # No time limit: a slow machine runs the same inputs, only later. The
    # per-input limit is wide for the same reason. The comparisons libFuzzer
    # learns from include addresses, and the corpus it re-reads from disk
    # while it runs depends on the clock: with address randomisation off and
    # no reloading, the same seed gives the same inputs on every run.
    if setarch "$(uname -m)" -R true 2>/dev/null; then launcher=(setarch "$(uname -m)" -R); fi
    run_target "$fuzzer" "$corpus" "$findings" -seed="$seed" -runs="$runs" -timeout=60 -reload=0
    ;;
  --campaign)
    shift
    campaign "$@"
    ;;
  -*)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' >&2
    exit 2
    ;;
  *)
    fuzzer=${1:?usage: fuzz.sh FUZZER CORPUS_DIR [SECONDS] [FINDINGS_DIR]}
    corpus=${2:?usage: fuzz.sh FUZZER CORPUS_DIR [SECONDS] [FINDINGS_DIR]}
    seconds=${3:-45}
    findings=${4:-$(dirname "$fuzzer")/findings/$(basename "$fuzzer")}
    run_target "$fuzzer" "$corpus" "$findings" -max_total_time="$seconds" -timeout=10
    ;;
esac
