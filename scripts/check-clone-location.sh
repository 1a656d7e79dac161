#!/usr/bin/env bash
# Checks that the tests pass wherever the checkout lies: clones the current
# commit into a fresh folder made by mktemp -d (mode 0700, like a home folder
# that others may not enter) and runs the README's test command there.
#
#   scripts/check-clone-location.sh [--user NAME] [--lock FILE] [-- CTEST_ARGS...]
#
# Run as root, it runs every test as root; with --user NAME (an existing
# ordinary account) it then runs them again as that account, from a 0700
# folder owned by it. Run by an ordinary user, it runs them as that user.
# An ordinary user runs every test but those labelled needs-root, whose
# fixtures need root: the Firebird server (fbguard and the SYSDBA password)
# and Samba (smbd serves the shares as other accounts, and the share's
# account is created with useradd).
#
# Each pass builds its clone from scratch. With CMAKE_CXX_COMPILER_LAUNCHER=ccache
# in the environment the builds go through ccache; the base dir is set to the
# pass's folder and the working directory left out of the hash, so the second
# pass reuses the first one's objects.
# --lock FILE holds an flock on FILE while the tests run (the build runs
# before, outside it), for machines where other runs start the same servers.
# QUORVEL_CHECK_KEEP=1 keeps the folders for a look afterwards.
#
# Not part of the CI run: it costs a full build per pass.
set -euo pipefail

usage() { sed -n '6p' "$0" | sed 's/^# *//' >&2; exit 2; }

repo=$(cd "$(dirname "$0")/.." && pwd)
other_user=
lock=
ctest_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --user) other_user=${2:?--user needs a name}; shift 2 ;;
    --lock) lock=${2:?--lock needs a file}; shift 2 ;;
    --) shift; ctest_args=("$@"); break ;;
    *) usage ;;
  esac
done

log() { echo "check-clone-location: $*" >&2; }

if [ -n "$other_user" ]; then
  [ "$(id -u)" = 0 ] || { log "--user needs root"; exit 2; }
  id "$other_user" >/dev/null 2>&1 || { log "no account $other_user"; exit 2; }
  [ "$(id -u "$other_user")" != 0 ] || { log "$other_user is root, not an ordinary user"; exit 2; }
fi

commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  log "note: changes not committed are not part of the check"
fi

folders=()
remove_folders() {
  if [ "${QUORVEL_CHECK_KEEP:-}" = 1 ]; then
    [ ${#folders[@]} -eq 0 ] || log "kept ${folders[*]}"
    return
  fi
  for folder in "${folders[@]}"; do rm -rf -- "$folder"; done
}
trap remove_folders EXIT

# A fresh clone of the commit in FOLDER (made by mktemp -d), owned by ACCOUNT.
make_clone() {
  local account=$1 folder=$2
  git clone -q --no-hardlinks --no-checkout "$repo" "$folder/quorvel" &&
    git -C "$folder/quorvel" checkout -q --detach "$commit" &&
    mkdir "$folder/home" || return 1
  if [ "$account" != "$(id -un)" ]; then
    chown -R "$account:" "$folder" || return 1
  fi
  chmod 700 "$folder"
}

# The environment a pass runs in: what the caller has, or for another account
# a clean one with the compiler launcher and ccache settings carried over.
pass_environment() {
  local account=$1 folder=$2
  if [ "$account" = "$(id -un)" ]; then
    env_args=(env)
  else
    env_args=(env -i "PATH=$PATH" "HOME=$folder/home" "USER=$account" "LOGNAME=$account" "LANG=${LANG:-C.UTF-8}")
    local name
    for name in $(compgen -e); do
      case $name in
        CCACHE_*|CMAKE_*_COMPILER_LAUNCHER) env_args+=("$name=${!name}") ;;
      esac
    done
    # A cache the account may not write to is still good for reading.
    if [ -n "${CCACHE_DIR:-}" ] && ! runuser -u "$account" -- test -w "$CCACHE_DIR"; then
      mkdir "$folder/ccache-tmp"
      chown "$account:" "$folder/ccache-tmp"
      env_args+=(CCACHE_READONLY=1 "CCACHE_TEMPDIR=$folder/ccache-tmp")
    fi
  fi
  if [[ ${CMAKE_CXX_COMPILER_LAUNCHER:-} == *ccache* ]]; then
    env_args+=("CCACHE_BASEDIR=$folder" CCACHE_NOHASHDIR=1)
  fi
}

# Builds as test.sh does, then runs test.sh itself (its build is then a no-op).
run_pass() {
  local account=$1 folder
  shift
  folder=$(mktemp -d) || return 1
  folders+=("$folder")
  make_clone "$account" "$folder" || return 1
  pass_environment "$account" "$folder" || return 1
  log "as $account in $folder ($(stat -c %a "$folder")) at ${commit:0:12}"
  local build='cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON >/dev/null && nice cmake --build build -j"$(nproc)" >/dev/null'
  local test='bash scripts/test.sh "$@"'
  if [ -n "$lock" ]; then
    test="flock $(printf %q "$lock") $test"
  fi
  local script="cd $(printf %q "$folder/quorvel") && $build && QUORVEL_BUILD_DIR=build $test"
  if [ "$account" = "$(id -un)" ]; then
    "${env_args[@]}" bash -c "$script" pass "$@"
  else
    runuser -u "$account" -- "${env_args[@]}" bash -c "$script" pass "$@"
  fi
}

results=()
status=0
me=$(id -un)
if [ "$(id -u)" = 0 ]; then
  if run_pass "$me" "${ctest_args[@]}"; then results+=("as root: passed"); else results+=("as root: FAILED"); status=1; fi
fi
ordinary=${other_user:-}
[ "$(id -u)" = 0 ] || ordinary=$me
if [ -n "$ordinary" ]; then
  if run_pass "$ordinary" -LE needs-root "${ctest_args[@]}"; then
    results+=("as $ordinary (without the needs-root tests): passed")
  else
    results+=("as $ordinary (without the needs-root tests): FAILED")
    status=1
  fi
fi
for line in "${results[@]}"; do log "$line"; done
exit $status
