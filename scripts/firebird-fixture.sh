#!/usr/bin/env bash
# Test fixture: a Firebird 3 server on 127.0.0.1:3050 with a fresh Quorvel
# test database.
#   firebird-fixture.sh setup BUILD_DIR     start the server unless one runs,
#                                           create the accounts and a database
#   firebird-fixture.sh cleanup BUILD_DIR   drop the database; stop the server
#                                           when a fixture started it and no
#                                           other fixture run still uses it
# Setup writes BUILD_DIR/firebird/site.ini (point QUORVEL_SITE_CONFIG at it)
# and BUILD_DIR/firebird/fixture.ini (test-only data: a template database that
# tests copy before changing rows, and an account allowed to change them).
# The database files live in a folder of their own under /tmp, open to the
# server's account only, since that account may not be able to pass through the
# folders above BUILD_DIR; BUILD_DIR/firebird/db-folder names it and cleanup
# removes it.
# Runs as root (fbguard and the SYSDBA password need it). Installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
action=${1:?usage: firebird-fixture.sh setup|cleanup BUILD_DIR}
build=$(cd "${2:?usage: firebird-fixture.sh setup|cleanup BUILD_DIR}" && pwd)
dir=$build/firebird
host=127.0.0.1
port=3050
state=/tmp/quorvel-firebird-fixture      # shared by every fixture run on this machine
password_file=/etc/firebird/3.0/SYSDBA.password

log() { echo "firebird-fixture: $*" >&2; }

server_answers() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

sysdba() {
  [[ -r $password_file ]] || { log "cannot read $password_file (run as root)"; exit 1; }
  # shellcheck disable=SC1090
  ISC_USER=$(. "$password_file"; echo "${ISC_USER:-SYSDBA}")
  ISC_PASSWORD=$(. "$password_file"; echo "${ISC_PASSWORD:-}")
  export ISC_USER ISC_PASSWORD
}

# Runs SQL (stdin) as SYSDBA against DATABASE; fails on any error output.
isql_sysdba() {
  local db=$1 err out
  err=$(mktemp)
  out=$(isql-fb -q -b -ch UTF8 "$db" 2>"$err") || { cat "$err" >&2; rm -f "$err"; return 1; }
  if [[ -s $err ]]; then cat "$err" >&2; rm -f "$err"; return 1; fi
  rm -f "$err"
  printf '%s' "$out"
}

# Waits until process PID is gone, up to N tenths of a second.
wait_gone() {
  local pid=$1 n=$2
  for _ in $(seq 1 "$n"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}

random_password() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20; }

# The account the server runs as (Debian's package runs it as firebird).
server_account() {
  local account
  account=$(ps -C firebird -o user= | head -n 1 | tr -d ' ')
  echo "${account:-firebird}"
}

# A private folder for this run's databases that the server may write to.
make_db_folder() {
  local account folder
  account=$(server_account)
  folder=$(mktemp -d /tmp/quorvel-firebird-db-XXXXXXXX)
  chown "$account:$(id -gn "$account")" "$folder"
  chmod 770 "$folder"
  echo "$folder" >"$dir/db-folder"
  echo "$folder"
}

# Removes the database folder this build folder's run made, if any.
remove_db_folder() {
  local folder
  [[ -f $dir/db-folder ]] || return 0
  folder=$(cat "$dir/db-folder")
  case $folder in
    /tmp/quorvel-firebird-db-*) rm -rf -- "$folder" ;;
  esac
  rm -f "$dir/db-folder"
}

setup() {
  [[ $(id -u) == 0 ]] || { log "must run as root"; exit 1; }
  mkdir -p "$state/clients" "$dir"
  chmod 700 "$state"
  sysdba

  exec 9>"$state/lock"
  flock -w 120 9

  if ! server_answers; then
    log "starting fbguard on $host:$port"
    /usr/sbin/fbguard -daemon -forever -pidfile "$state/fbguard.pid"
    for _ in $(seq 1 100); do
      server_answers && break
      sleep 0.1
    done
    server_answers || { log "the server did not come up"; exit 1; }
    echo started >"$state/started-by-fixture"
    # fbguard writes the server's pid; the guardian is its parent.
    ps -o ppid= -p "$(cat "$state/fbguard.pid")" | tr -d ' ' >"$state/guardian.pid"
  fi
  echo "$dir" >"$state/clients/$(echo -n "$dir" | md5sum | cut -c1-16)"
  flock -u 9

  # Databases a run before this one left behind (it was never cleaned up).
  remove_db_folder
  local db stamp name
  db=$(make_db_folder)
  stamp=$(date +%Y%m%d-%H%M%S)-$$
  name=quorvel-test-$stamp
  # The test account may change any row of the test databases, nothing else.
  local extra="$db/test-grants.sql"
  {
    for t in INST GROUPS ACTUALMEMBERS FORMERMEMBERS SYSVAR ORGANISATION TOXICITY PROPERTIES PROPERTIES_CHN \
             PROPERTIES_XPS XPS_EXPORTS PURIFICATION XPS_ADDEXPERIMENTS MS_SOLVENTS MS_REQUEST2 MS_METHOD MS_SEPARATION \
             COUNTED_FORMS; do
      echo "GRANT SELECT, INSERT, UPDATE, DELETE ON \"$t\" TO USER QUORVELTEST;"
    done
    echo 'GRANT USAGE ON GENERATOR "ZALUSERINDEXGEN" TO USER QUORVELTEST;'
  } >"$extra"
  "$here/firebird-create-db.sh" "$host/$port:$db/$name.fdb" "$extra"
  # The template is never attached by the tests: they copy it to get a database
  # of their own that they may change freely.
  "$here/firebird-create-db.sh" "$host/$port:$db/template-$stamp.fdb" "$extra"
  rm -f "$extra"
  chmod 666 "$db"/*.fdb

  # The accounts are server-wide, so every fixture run shares them; their
  # passwords are kept (root only) and reused while the accounts exist.
  exec 9>"$state/lock"
  flock -w 120 9
  local users have=0
  users=$(isql_sysdba "$host/$port:$db/$name.fdb" <<'SQL'
SET HEADING OFF;
SELECT TRIM(SEC$USER_NAME) FROM SEC$USERS;
SQL
)
  if [[ -r $state/accounts.env ]]; then
    have=1
    for u in QUORVEL QUORVELMAILER QUORVELTEST; do
      grep -qw "$u" <<<"$users" || have=0
    done
  fi
  if [[ $have == 0 ]]; then
    local p1 p2 p3
    p1=$(random_password); p2=$(random_password); p3=$(random_password)
    isql_sysdba "$host/$port:$db/$name.fdb" <<SQL >/dev/null
CREATE OR ALTER USER QUORVEL PASSWORD '$p1';
CREATE OR ALTER USER QUORVELMAILER PASSWORD '$p2';
CREATE OR ALTER USER QUORVELTEST PASSWORD '$p3';
COMMIT;
SQL
    (umask 077; printf 'QUORVEL_PASSWORD=%s\nQUORVELMAILER_PASSWORD=%s\nQUORVELTEST_PASSWORD=%s\n' "$p1" "$p2" "$p3" >"$state/accounts.env")
  fi
  # shellcheck disable=SC1091
  . "$state/accounts.env"
  flock -u 9

  umask 077
  cat >"$dir/site.ini" <<INI
; Written by scripts/firebird-fixture.sh for the tests; not committed.
[Database]
Server = $host/$port
Database = $db/$name.fdb
User = QUORVEL
Password = $QUORVEL_PASSWORD
EditorServer = $host/$port
EditorUser = QUORVELMAILER
EditorPassword = $QUORVELMAILER_PASSWORD
ConnectTimeoutSeconds = 5

[Institute]
Code = ZAL
INI
  cat >"$dir/fixture.ini" <<INI
; Test-only facts of the Firebird fixture.
[Fixture]
Server = $host/$port
Database = $db/$name.fdb
Template = $db/template-$stamp.fdb
CopyFolder = $db
TestUser = QUORVELTEST
TestPassword = $QUORVELTEST_PASSWORD
INI
  log "database $db/$name.fdb ready"
}

cleanup() {
  sysdba
  if [[ -r $dir/fixture.ini ]]; then
    local db
    db=$(sed -n 's/^Database = //p' "$dir/fixture.ini")
    if [[ -n $db ]] && server_answers; then
      isql_sysdba "" <<SQL >/dev/null 2>&1 || log "could not drop $db (still attached?)"
CONNECT '$host/$port:$db' USER '$ISC_USER' PASSWORD '$ISC_PASSWORD';
DROP DATABASE;
SQL
    fi
  fi
  remove_db_folder
  rm -f "$dir/site.ini" "$dir/fixture.ini"

  [[ -d $state ]] || return 0
  exec 9>"$state/lock"
  flock -w 120 9
  rm -f "$state/clients/$(echo -n "$dir" | md5sum | cut -c1-16)"
  if [[ -f $state/started-by-fixture ]] && [[ -z $(ls -A "$state/clients") ]]; then
    local server guard
    server=$(cat "$state/fbguard.pid" 2>/dev/null || true)
    guard=$(cat "$state/guardian.pid" 2>/dev/null || true)
    [[ -n $guard && $(ps -o comm= -p "$guard" 2>/dev/null) == fbguard ]] || guard=
    if [[ -n $server ]] && kill -0 "$server" 2>/dev/null; then
      log "stopping the server this fixture started (fbguard $guard, server $server)"
      # The guardian shuts its server down and does not restart it.
      if [[ -n $guard ]]; then kill -TERM "$guard" 2>/dev/null || true; else kill -TERM "$server" 2>/dev/null || true; fi
      if ! wait_gone "$server" 100; then
        kill -TERM "$server" 2>/dev/null || true
        if ! wait_gone "$server" 50; then
          log "the server did not stop; killing it"
          [[ -z $guard ]] || kill -KILL "$guard" 2>/dev/null || true
          kill -KILL "$server" 2>/dev/null || true
        fi
      fi
    fi
    rm -f "$state/started-by-fixture" "$state/fbguard.pid" "$state/guardian.pid"
  fi
}

case $action in
  setup) setup ;;
  cleanup) cleanup ;;
  *) echo "usage: firebird-fixture.sh setup|cleanup BUILD_DIR" >&2; exit 2 ;;
esac
