#!/bin/sh
# Whole-process formula throughput of `quorvel-cli formula --json` against the
# periodictable package (Debian's python3-periodictable: mass and mass
# fractions), in one run on the same generated formulas; prints both rates
# and their ratio.
#
# usage: bench/compare.sh [BUILD_DIR] [COUNT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
count=${2:-20000} # the package reads about a thousand formulas a second
cli="$build/bin/quorvel-cli"
[ -x "$cli" ] || { echo "compare.sh: $cli is missing; build the target quorvel-cli" >&2; exit 2; }
/usr/bin/python3 -c 'import periodictable' 2>/dev/null ||
    { echo "compare.sh: python3-periodictable is missing (scripts/install-deps.sh)" >&2; exit 2; }

input=$(mktemp)
trap 'rm -f "$input"' EXIT
"$here/cli/gen-formulas.py" "$count" > "$input"

# Seconds (wall clock) one command takes with the input on standard input.
seconds() {
    start=$(date +%s.%N)
    "$@" < "$input" > /dev/null || true
    end=$(date +%s.%N)
    awk "BEGIN { print $end - $start }"
}

ours=$(seconds "$cli" formula --json)
theirs=$(seconds /usr/bin/python3 "$here/cli/periodictable-formulas.py")
awk -v n="$count" -v ours="$ours" -v theirs="$theirs" 'BEGIN {
    printf "formulas:        %d\n", n
    printf "quorvel-cli:     %10.0f formulas/s (%.2f s)\n", n / ours, ours
    printf "periodictable:   %10.0f formulas/s (%.2f s)\n", n / theirs, theirs
    printf "ratio:           %.1f (quorvel-cli is that many times faster)\n", theirs / ours
}'
