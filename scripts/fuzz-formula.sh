#!/usr/bin/env bash
# Builds the formula parser's fuzz target with clang and runs it for a short
# while: usage fuzz-formula.sh BUILD_DIR [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/fuzz}
seconds=${2:-30}
CXX=clang++ cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
work=$(mktemp -d "$build/run.XXXXXX")
cp "$root"/fuzz/corpus/* "$work/"
# A finding leaves its input in $build and makes the run fail.
"$build/fuzz_formula" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/" -print_final_stats=1 "$work" 2>&1 | tail -n 15
status=${PIPESTATUS[0]}
rm -rf "$work"
exit "$status"
