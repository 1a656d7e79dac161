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
# The embedded engine keeps its lock files in /tmp/firebird; it must be usable
# by the calling user.
if [[ -d /tmp/firebird && ! -w /tmp/firebird ]]; then
  echo "demo-database.sh: /tmp/firebird is not writable for $(id -un)" >&2
  exit 1
fi
ISC_USER=SYSDBA ISC_PASSWORD= "$here/firebird-create-db.sh" "$out"
echo "$out"
