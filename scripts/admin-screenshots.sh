#!/usr/bin/env bash
# Takes the screenshots of the member editor and the new-coworker window for
# docs/images on a virtual X display, against a copy of the test database on
# the loopback Firebird server of the test fixture (as root, like the tests):
#   scripts/admin-screenshots.sh BUILD_DIR
# Needs the target showadminwindows built in BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:?usage: admin-screenshots.sh BUILD_DIR}" && pwd)
out=$root/docs/images
work=$(mktemp -d)
cleanup() {
  bash "$root/scripts/firebird-fixture.sh" cleanup "$build" >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

bash scripts/firebird-fixture.sh setup "$build" >/dev/null
cat >"$work/shoot.sh" <<'SH'
#!/usr/bin/env bash
# shoot.sh WINDOW WIDTHxHEIGHT FILE
set -euo pipefail
"$HELPER" "$1" &
pid=$!
sleep 4
import -window root -crop "$2"+0+0 "$3"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "shoot.sh: $HELPER $1 ended with status $status on SIGTERM" >&2; exit 1; }
SH
chmod +x "$work/shoot.sh"
mkdir -p "$out"
export HELPER=$build/bin/showadminwindows
export QUORVEL_SITE_CONFIG=$build/firebird/site.ini QUORVEL_FIREBIRD_FIXTURE=$build/firebird/fixture.ini
export XDG_RUNTIME_DIR=$work
xvfb-run -a -s "-screen 0 1024x768x24" "$work/shoot.sh" editor 980x620 "$out/member-editor.png"
xvfb-run -a -s "-screen 0 1024x768x24" "$work/shoot.sh" coworker 760x560 "$out/new-coworker.png"
for f in "$out/member-editor.png" "$out/new-coworker.png"; do
  convert "$f" -strip -colors 64 "$f"
done
ls -l "$out/member-editor.png" "$out/new-coworker.png"
