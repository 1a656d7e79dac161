#!/usr/bin/env bash
# Builds the demo database file from data/db with Firebird's embedded engine:
#   demo-database.sh OUTPUT.fdb
# No server is needed; the program opens the file with an empty server name.
# An existing OUTPUT is replaced.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: demo-database.sh OUTPUT.fdb}
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
rm -f "$out"
# The embedded engine keeps its lock files in FIREBIRD_LOCK, by default
# /tmp/firebird; that folder must be usable by the calling user.
lock=${FIREBIRD_LOCK:-/tmp/firebird}
if [[ -n ${FIREBIRD_LOCK:-} ]]; then
  mkdir -p "$lock"
fi
if [[ -d $lock && ! -w $lock ]]; then
  echo "demo-database.sh: $lock is not writable for $(id -un); point FIREBIRD_LOCK at a folder of your own" >&2
  exit 1
fi
ISC_USER=SYSDBA ISC_PASSWORD= "$here/firebird-create-db.sh" "$out"
echo "$out"
