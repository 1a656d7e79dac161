#!/usr/bin/env bash
# Start-up of the program against a bare Qt window of the same size, both
# started the same way on one virtual X display: the time from the process
# start until the main window is shown (the demo on its embedded database,
# the demo user's logon remembered, the start window's 2 s timer taken off)
# and the peak memory until then. Prints both figures and their ratio.
#
# usage: bench/startup/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-10}
for program in "$build/bin/quorvel" "$build/bench/bench_bare_window"; do
  [[ -x $program ]] || { echo "startup.sh: $program is missing; build quorvel and bench_bare_window" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/startup/bench-demo.sh
source "$here/bench-demo.sh"
demo=$work/demo
make_demo "$root" "$demo"
mkdir -p "$work/temp"

cat >"$work/measure.sh" <<SH
#!/usr/bin/env bash
set -euo pipefail
export QUORVEL_SITE_CONFIG=$demo/site.ini XDG_CONFIG_HOME=$demo/config TEMP=$work/temp TMPDIR=$work/temp
# One start of each first, so that both find their libraries in the page cache.
"$here/measure-startup.py" warm-up TfrmSpecFormMain 0 1 -- "$build/bin/quorvel" >/dev/null
"$here/measure-startup.py" warm-up BareWindow 0 1 -- "$build/bench/bench_bare_window" >/dev/null
"$here/measure-startup.py" quorvel TfrmSpecFormMain 2000 $runs -- "$build/bin/quorvel"
"$here/measure-startup.py" bare-window BareWindow 0 $runs -- "$build/bench/bench_bare_window"
SH
chmod +x "$work/measure.sh"
xvfb-run -a -s "-screen 0 1024x1000x24" "$work/measure.sh" | awk '
  { ms[$1] = $2; mib[$1] = $3 }
  END {
    printf "quorvel:     %6.0f ms to the main window (start timer taken off), peak %5.1f MiB\n", ms["quorvel"], mib["quorvel"]
    printf "bare window: %6.0f ms to the window, peak %5.1f MiB\n", ms["bare-window"], mib["bare-window"]
    printf "ratio:       %6.2f (time), %.2f (memory)\n", ms["quorvel"] / ms["bare-window"], mib["quorvel"] / mib["bare-window"]
  }'
