#!/usr/bin/env bash
# Stops the smbd that samba-start.sh started in WORKDIR (by its pid only).
set -uo pipefail
work=${1:?usage: samba-stop.sh WORKDIR}
pidfile=$work/pid/smbd.pid
[ -f "$pidfile" ] || pidfile=$work/smbd.pid
if [ -f "$pidfile" ]; then
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$work/smbd.pid"
fi
exit 0
