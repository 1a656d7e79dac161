#!/usr/bin/env bash
# Takes the screenshots of the start window and the main window for docs/images
# from a real run on a virtual X display, against the loopback Firebird server
# of the test fixture (as root, like the tests):
#   scripts/app-screenshots.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:?usage: app-screenshots.sh BUILD_DIR}" && pwd)
out=$root/docs/images
work=$(mktemp -d)
cleanup() {
  [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
  bash "$root/scripts/firebird-fixture.sh" cleanup "$build" >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

bash scripts/firebird-fixture.sh setup "$build" >/dev/null
mkdir -p "$work/share" "$work/config/QuorvelMS" "$work/temp"
touch "$work/share/quorvelversions.xml"
{
  cat "$build/firebird/site.ini"
  printf '\n[Share]\nLocation = %s\n' "$work/share"
  printf '[Web]\nDepartmentPage = https://www.example.org/oc/\nServicePage = https://www.example.org/oc/ms-service/\n'
  printf 'ServicePageCaption = Mass Spectrometry Service\n[Institute]\nName = Institute of Organic Chemistry\n'
} >"$work/site.ini"
server=$(sed -n 's/^Server = //p' "$build/firebird/site.ini")
database=$(sed -n 's/^Database = //p' "$build/firebird/site.ini")
printf '[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\nDBServerName=%s\nDBName=%s\n' \
  "$server" "$database" >"$work/config/QuorvelMS/Quorvel.ini"

cat >"$work/shoot.sh" <<'SH'
#!/usr/bin/env bash
set -euo pipefail
"$PROGRAM" &
pid=$!
sleep 1
import -window root -crop 574x225+"$SPLASH_X"+"$SPLASH_Y" "$OUT/start-window.png"
sleep 5
import -window root -crop 673x936+0+0 "$OUT/main-window.png"
kill -TERM "$pid"
wait "$pid"
SH
chmod +x "$work/shoot.sh"
mkdir -p "$out"
# The start window is centred on a 1024x1000 screen.
PROGRAM=$build/bin/quorvel OUT=$out SPLASH_X=225 SPLASH_Y=387 \
QUORVEL_SITE_CONFIG=$work/site.ini XDG_CONFIG_HOME=$work/config TEMP=$work/temp TMPDIR=$work/temp \
  xvfb-run -a -s "-screen 0 1024x1000x24" "$work/shoot.sh"
for f in "$out/start-window.png" "$out/main-window.png"; do
  convert "$f" -strip -colors 64 "$f"
done
ls -l "$out"
