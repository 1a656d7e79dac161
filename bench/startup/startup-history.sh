#!/usr/bin/env bash
# Start-up of the program with submission histories of different lengths:
# the time from the process start until the main window is shown (the demo
# on its embedded database as in startup.sh, the start window's 2 s timer
# taken off), median of RUNS starts each, with an empty history and with
# histories of the given numbers of forms (made by bench_history --make).
# "after a crash" starts each time as after a program that ended without
# closing its history (the note of the last clean close removed first).
# Prints a table with the ratio of each to the empty history.
#
# usage: bench/startup/startup-history.sh [BUILD_DIR] [RUNS] [SIZES]   (SIZES like 10000,100000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-10}
IFS=, read -r -a sizes <<<"${3:-10000,100000}"
for program in "$build/bin/quorvel" "$build/bench/bench_history"; do
  [[ -x $program ]] || { echo "startup-history.sh: $program is missing; build quorvel and bench_history" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/startup/bench-demo.sh
source "$here/bench-demo.sh"
demo=$work/demo
make_demo "$root" "$demo"
mkdir -p "$work/temp"

# One data folder per history length; the empty one gets its history at the warm-up start.
mkdir -p "$work/data-0"
for size in "${sizes[@]}"; do
  echo "making a history of $size forms" >&2
  QT_QPA_PLATFORM=offscreen "$build/bench/bench_history" --make "$size" "$work/data-$size"
done

# The starts of all histories take turns, so that a change in the machine's
# load while they run falls on each alike.
cat >"$work/measure.sh" <<SH
#!/usr/bin/env bash
set -euo pipefail
export QUORVEL_SITE_CONFIG=$demo/site.ini XDG_CONFIG_HOME=$demo/config TEMP=$work/temp TMPDIR=$work/temp
once() { # DATA_FOLDER: the time of one start, less the start window's timer
  XDG_DATA_HOME=\$1 "$here/measure-startup.py" x TfrmSpecFormMain 2000 1 -- "$build/bin/quorvel" | cut -d' ' -f2
}
# Warm-up: libraries and files in the page cache; each history opened once
# (a history made by bench_history was never closed by the program).
for data in "$work"/data-*; do once "\$data" >/dev/null; done
for _ in \$(seq 1 $runs); do
  echo "empty \$(once "$work/data-0")"
  for size in ${sizes[*]}; do
    echo "\$size \$(once "$work/data-\$size")"
    rm -f "$work/data-\$size/QuorvelMS/History/history.closed"
    echo "\$size-after-crash \$(once "$work/data-\$size")"
  done
done
SH
chmod +x "$work/measure.sh"
xvfb-run -a -s "-screen 0 1024x1000x24" "$work/measure.sh" | sort -k1,1 -k2,2n | awk -v runs="$runs" '
  { if (!($1 in count)) order[++names] = $1; value[$1, ++count[$1]] = $2 }
  END {
    for (i = 1; i <= names; i++) median[order[i]] = value[order[i], int((count[order[i]] + 1) / 2)]
    printf "| start-up to the main window (median of %d, ms) | forms in the history | ms | ratio to empty |\n|---|---:|---:|---:|\n", runs
    printf "| normal start | 0 | %.0f | 1.00× |\n", median["empty"]
    for (i = 1; i <= names; i++) {
      n = order[i]; if (n == "empty") continue
      crash = sub(/-after-crash$/, "", n)
      printf "| %s | %s | %.0f | %.2f× |\n", crash ? "after a crash (the file read through)" : "normal start", n, median[order[i]], median[order[i]] / median["empty"]
    }
  }'
