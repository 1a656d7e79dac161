#!/usr/bin/env bash
# The counting load at 1, 10 and 30 workstations (bench_concurrent_counts for
# each), as a table: counts per second (median of the rounds), the longest
# single count of any round, and how many rounds left the counter moved by
# exactly the number of forms.
#
# Run from the build folder after `ctest -R firebird_setup`, as root:
#   QUORVEL_SITE_CONFIG=firebird/site.ini QUORVEL_FIREBIRD_FIXTURE=firebird/fixture.ini \
#     ../bench/db/concurrent-counts.sh [ROUNDS [COUNTS_EACH [CLIENTS...]]]
set -euo pipefail
build=$(pwd)
rounds=${1:-3}
counts=${2:-50}
shift 2 || true
clients=("$@")
[[ ${#clients[@]} -gt 0 ]] || clients=(1 10 30)
program=$build/bench/bench_concurrent_counts
[[ -x $program ]] || { echo "concurrent-counts.sh: $program is missing; build bench_concurrent_counts" >&2; exit 2; }

printf '| clients (x %d CHN counts each, %d rounds) | counts a round | counts per second (median) | longest single count (ms) | exact rounds |\n|---:|---:|---:|---:|---:|\n' \
  "$counts" "$rounds"
for n in "${clients[@]}"; do
  # A round that was not exact shows in the table; the program's exit status says the same.
  { "$program" "$rounds" "$n" "$counts" || true; } | awk -v n="$n" -v c="$counts" -v rounds="$rounds" '
    /^round / {
      r++
      if ($3 == "exact,") exact++
      for (i = 1; i <= NF; i++) {
        if ($i == "counts/s,") rate[r] = $(i - 1)
        if ($i == "count" && $(i + 1) + 0 > longest) longest = $(i + 1) + 0
      }
    }
    END {
      for (i = 2; i <= r; i++)
        for (j = i; j > 1 && rate[j - 1] > rate[j]; j--) { t = rate[j]; rate[j] = rate[j - 1]; rate[j - 1] = t }
      printf "| %d | %d | %.0f | %d | %d of %d |\n", n, n * c, rate[int((r + 1) / 2)], longest, exact, rounds
    }'
done
