#!/usr/bin/env bash
# Creates a Quorvel database from data/db (schema, catalogue, demo seed and the
# privileges of the program's accounts).
#   firebird-create-db.sh TARGET [EXTRA.sql...]
# TARGET "localhost:/abs/path.fdb" creates it through the server (ISC_USER and
# ISC_PASSWORD in the environment give the administrator), a plain absolute
# path creates the file with the embedded engine, no server needed.
# EXTRA files run after the seed, in the same session.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
data=${QUORVEL_DB_DATA:-$here/../data/db}
target=${1:?usage: firebird-create-db.sh TARGET [EXTRA.sql...]}
shift

for f in schema.sql catalogue.sql seed.sql grants.sql; do
  [[ -r $data/$f ]] || { echo "missing $data/$f" >&2; exit 1; }
done

script=$(mktemp)
trap 'rm -f "$script"' EXIT
user=${ISC_USER:-SYSDBA}
{
  echo "SET SQL DIALECT 3;"
  echo "SET NAMES UTF8;"
  if [[ $target == *:* ]]; then
    # Through the server: the password goes in the statement, which lives in a
    # private temporary file only.
    printf "CREATE DATABASE '%s' USER '%s' PASSWORD '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" \
      "$target" "$user" "${ISC_PASSWORD:?ISC_PASSWORD is not set}"
  else
    printf "CREATE DATABASE '%s' USER '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" "$target" "$user"
  fi
  echo "INPUT '$data/schema.sql';"
  echo "INPUT '$data/catalogue.sql';"
  echo "COMMIT;"
  echo "INPUT '$data/seed.sql';"
  echo "INPUT '$data/grants.sql';"
  for extra in "$@"; do
    echo "INPUT '$extra';"
  done
  echo "COMMIT;"
} >"$script"
chmod 600 "$script"

# isql reports errors on stderr but may still exit 0: treat any output there as failure.
err=$(mktemp)
trap 'rm -f "$script" "$err"' EXIT
if ! isql-fb -q -b -ch UTF8 -i "$script" 2>"$err" || [[ -s $err ]]; then
  cat "$err" >&2
  exit 1
fi
