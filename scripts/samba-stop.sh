#!/usr/bin/env bash
# Stops the smbd that samba-start.sh started in WORKDIR (by its pid only) and
# removes the share folder it made under /tmp.
set -uo pipefail
work=${1:?usage: samba-stop.sh WORKDIR}
pidfile=$work/pid/smbd.pid
[ -f "$pidfile" ] || pidfile=$work/smbd.pid
if [ -f "$pidfile" ]; then
  pid=$(cat "$pidfile")
  if [ "$(ps -o comm= -p "$pid" 2>/dev/null)" = smbd ]; then
    kill "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$work/smbd.pid"
fi
if [ -f "$work/share-root" ]; then
  share_root=$(cat "$work/share-root")
  case $share_root in
    /tmp/quorvel-samba-*) rm -rf -- "$share_root" ;;
  esac
  rm -f "$work/share-root"
fi
exit 0
