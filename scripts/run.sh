#!/usr/bin/env bash
# Builds Quorvel when its sources changed and starts it. Without a site
# configuration of the institute (QUORVEL_SITE_CONFIG, site.ini beside the
# program or /etc/quorvel/site.ini) it starts the demo: internal use against
# the demo database file, opened by Firebird's embedded engine (server entry
# "embedded"), with a local folder standing in for the institute's file share.
# Arguments go to the program ("admin" shows the administration menu).
#
#   QUORVEL_BUILD_DIR  build folder, absolute or relative to the checkout (build)
#   QUORVEL_DEMO_DIR   folder of the demo's files (BUILD_DIR/demo); the demo
#                      writes nothing outside it
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh >/dev/null
build_dir=${QUORVEL_BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
program=$build_dir/bin/quorvel

# A configured build folder reconfigures itself when a CMakeLists.txt changed.
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Build only when a source is newer than the program. The program is touched
# after the build, so a change that does not relink it is not built twice.
if [[ ! -x $program || -n $(find src data cmake CMakeLists.txt -newer "$program" -print -quit) ]]; then
  cmake --build "$build_dir" -j"$(nproc)" --target quorvel
  touch "$program"
fi

if [[ -z ${QUORVEL_SITE_CONFIG:-} && ! -f $build_dir/bin/site.ini && ! -f /etc/quorvel/site.ini ]]; then
  demo=${QUORVEL_DEMO_DIR:-$build_dir/demo}
  [[ $demo == /* ]] || demo=$root/$demo
  database=$demo/quorvel-demo.fdb
  # The embedded engine keeps its lock files in /tmp/firebird, which Debian
  # opens to the server's group only: other users get a folder of the demo.
  if [[ -z ${FIREBIRD_LOCK:-} && -d /tmp/firebird && ! -w /tmp/firebird ]]; then
    export FIREBIRD_LOCK=$demo/firebird-lock
    mkdir -p "$FIREBIRD_LOCK"
  fi
  # Rebuilt when the schema, the seed or the scripts that build it changed.
  if [[ ! -f $database || -n $(find data/db scripts/demo-database.sh scripts/firebird-create-db.sh \
                                 -newer "$database" -print -quit) ]]; then
    bash scripts/demo-database.sh "$database" >/dev/null
  fi
  mkdir -p "$demo/share" "$demo/config"
  # The version history whose presence on the share means internal use.
  version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  cat >"$demo/share/quorvelversions.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<QuorvelVersionHistory format="1">
    <Version>
        <VersionText>$version</VersionText>
        <ReleaseType>production</ReleaseType>
    </Version>
</QuorvelVersionHistory>
XML
  cat >"$demo/site.ini" <<INI
; Demo site configuration written by scripts/run.sh.
[Database]
; No server process: the embedded engine opens the database file itself.
Server = embedded
Database = $database
User = QUORVEL

[Share]
Location = $demo/share

[Web]
DepartmentPage = https://www.example.org/oc/
ServicePage = https://www.example.org/oc/ms-service/
ServicePageCaption = Mass Spectrometry Service
DownloadPage = https://www.example.org/oc/quorvel/
SamplePreparationPage = https://www.example.org/oc/ms-service/sample-preparation/

[Institute]
Name = Institute of Organic Chemistry (demo)
Code = ZAL
INI
  # A fresh administrator password for every demo run; only its salted
  # PBKDF2 hash goes into the site configuration.
  admin_password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 12)
  admin_hash=$(printf '%s' "$admin_password" | /usr/bin/python3 -c '
import base64, hashlib, os, sys
salt = os.urandom(16)
key = hashlib.pbkdf2_hmac("sha256", sys.stdin.buffer.read(), salt, 100000)
print("pbkdf2-sha256$100000$" + base64.b64encode(salt).decode() + "$" + base64.b64encode(key).decode())')
  printf '\n[Admin]\nUser = admin\nPasswordHash = %s\n' "$admin_hash" >>"$demo/site.ini"
  export QUORVEL_SITE_CONFIG=$demo/site.ini
  # Everything the demo writes stays in its folder, so that deleting the
  # folder resets it: its own settings file (config), submission history
  # (data), work folder (runtime, cache) and desktop, where the versions
  # folder goes.
  mkdir -p "$demo/data" "$demo/cache" "$demo/desktop"
  mkdir -p -m 0700 "$demo/runtime"
  chmod 0700 "$demo/runtime"
  printf 'XDG_DESKTOP_DIR="%s"\n' "$demo/desktop" >"$demo/config/user-dirs.dirs"
  export XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data XDG_CACHE_HOME=$demo/cache \
    XDG_RUNTIME_DIR=$demo/runtime
  cat <<TXT
Quorvel demo: database $database (embedded engine), share $demo/share.
Log on with the surname Brandt and the NameID ABR (other members: Becker KBE,
O'Brien SOB); tick "Remember Me!" to skip the logon next time.
With "admin", the administrator login of this run is user admin, password $admin_password.
TXT
fi

# QT_QPA_PLATFORM (for example "offscreen") chooses the display itself.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "No display found: starting Quorvel on a virtual X display (xvfb-run); nothing will be visible." >&2
  exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
