#!/bin/sh
# Whole-process throughput and peak memory of `quorvel-cli formula` reading
# generated formulas from standard input, in both output forms; the peak
# memory for ten times the input shows whether it stays flat.
#
# usage: bench/cli/formula-stream.sh [BUILD_DIR] [COUNT] [OTHER_CLI...]
#   OTHER_CLI: further quorvel-cli binaries (an older build) measured in the
#   same run on the same input
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
count=${2:-200000}
[ $# -ge 2 ] && shift 2 || shift $#
small=$(mktemp)
large=$(mktemp)
times=$(mktemp)
trap 'rm -f "$small" "$large" "$times"' EXIT
"$here/gen-formulas.py" "$count" > "$small"
"$here/gen-formulas.py" "$((count * 10))" > "$large"

# Prints wall seconds, CPU seconds and peak resident KiB of one run.
measure() {
    input=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$times" "$@" < "$input" > /dev/null 2>&1 || true
    tail -1 "$times"
}

report() {
    cli=$1
    for form in plain json; do
        option=
        [ "$form" = json ] && option=--json
        set -- $(measure "$small" "$cli" formula $option)
        wall=$1 cpu=$(awk "BEGIN { print $2 + $3 }") peak=$4
        set -- $(measure "$large" "$cli" formula $option)
        awk -v cli="$cli" -v form="$form" -v n="$count" -v wall="$wall" -v cpu="$cpu" -v peak="$peak" -v peak10="$4" 'BEGIN {
            printf "%-40s %-5s %9.0f formulas/s wall %9.0f formulas/s CPU  peak %6.1f MiB (x10 input: %6.1f MiB)\n",
                cli, form, n / wall, n / cpu, peak / 1024, peak10 / 1024
        }'
    done
}

report "$build/bin/quorvel-cli"
for other in "$@"; do
    report "$other"
done
