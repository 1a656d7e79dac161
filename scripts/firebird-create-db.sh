#!/usr/bin/env bash
# Creates a Quorvel database from data/db (schema, member triggers, catalogue,
# demo seed, the counter procedures and the privileges of the program's
# accounts), or upgrades an existing one to the current schema.
#   firebird-create-db.sh TARGET [EXTRA.sql...]
#   firebird-create-db.sh --upgrade TARGET
# TARGET "localhost:/abs/path.fdb" works through the server (ISC_USER and
# ISC_PASSWORD in the environment give the administrator, who must own the
# database for an upgrade), a plain absolute path uses the embedded engine, no
# server needed. EXTRA files run after the seed, in the same session.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
data=${QUORVEL_DB_DATA:-$here/../data/db}
upgrade=0
if [[ ${1:-} == --upgrade ]]; then
  upgrade=1
  shift
fi
target=${1:?usage: firebird-create-db.sh [--upgrade] TARGET [EXTRA.sql...]}
shift

for f in schema.sql member-numbers.sql catalogue.sql seed.sql counters.sql grants.sql upgrade-counters.sql; do
  [[ -r $data/$f ]] || { echo "missing $data/$f" >&2; exit 1; }
done

script=$(mktemp)
trap 'rm -f "$script"' EXIT
user=${ISC_USER:-SYSDBA}
{
  echo "SET SQL DIALECT 3;"
  echo "SET NAMES UTF8;"
  statement="CREATE DATABASE"
  [[ $upgrade == 1 ]] && statement=CONNECT
  options=" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8"
  [[ $upgrade == 1 ]] && options=
  if [[ $target == *:* ]]; then
    # Through the server: the password goes in the statement, which lives in a
    # private temporary file only.
    printf "%s '%s' USER '%s' PASSWORD '%s'%s;\n" \
      "$statement" "$target" "$user" "${ISC_PASSWORD:?ISC_PASSWORD is not set}" "$options"
  else
    printf "%s '%s' USER '%s'%s;\n" "$statement" "$target" "$user" "$options"
  fi
  if [[ $upgrade == 1 ]]; then
    echo "INPUT '$data/member-numbers.sql';"
    echo "INPUT '$data/counters.sql';"
    echo "INPUT '$data/upgrade-counters.sql';"
  else
    echo "INPUT '$data/schema.sql';"
    echo "INPUT '$data/member-numbers.sql';"
    echo "INPUT '$data/catalogue.sql';"
    echo "COMMIT;"
    echo "INPUT '$data/seed.sql';"
    echo "INPUT '$data/counters.sql';"
    echo "INPUT '$data/grants.sql';"
    for extra in "$@"; do
      echo "INPUT '$extra';"
    done
  fi
  echo "COMMIT;"
} >"$script"
chmod 600 "$script"

# isql reports errors on stderr but may still exit 0: treat any output there as failure.
err=$(mktemp)
trap 'rm -f "$script" "$err"' EXIT
status=0
isql-fb -q -b -ch UTF8 -i "$script" 2>"$err" || status=$?
# An upgrade run twice revokes rights that are gone already: isql only warns.
if [[ $upgrade == 1 ]]; then
  grep -v -e '^Warning: .* is not granted to ' -e '^After line ' "$err" >"$err.kept" || true
  mv "$err.kept" "$err"
fi
if [[ $status != 0 || -s $err ]]; then
  cat "$err" >&2
  exit 1
fi
