#!/usr/bin/env bash
# Takes the screenshots of the start window and the main window for docs/images
# from the demo as scripts/run.sh starts it, on a virtual X display, with the
# demo user's logon remembered (as after a first logon with "Remember Me!"):
#   scripts/app-screenshots.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:?usage: app-screenshots.sh BUILD_DIR}" && pwd)
out=$root/docs/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

demo=$work/demo
mkdir -p "$demo/config/QuorvelMS" "$work/temp"
printf '[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\nDBServerName=embedded\nDBName=%s\n' \
  "$demo/quorvel-demo.fdb" >"$demo/config/QuorvelMS/Quorvel.ini"

cat >"$work/shoot.sh" <<'SH'
#!/usr/bin/env bash
set -euo pipefail
bash "$ROOT/scripts/run.sh" >/dev/null &
pid=$!
# The start window, centred on the screen, while its timer runs.
until grep -qx Tfrm_Start "$WINDOWS" 2>/dev/null; do sleep 0.1; done
sleep 1
import -window root -crop 574x225+"$SPLASH_X"+"$SPLASH_Y" "$OUT/start-window.png"
# The main window with the remembered user, at the top left (no window manager),
# as large as it opens.
until grep -qx TfrmSpecFormMain "$WINDOWS" 2>/dev/null; do sleep 0.1; done
sleep 3
import -window root "$OUT/main-window.png"
kill -TERM "$pid"
wait "$pid"
SH
chmod +x "$work/shoot.sh"
mkdir -p "$out"
# The start window is centred on a 1024x1000 screen.
ROOT=$root OUT=$out SPLASH_X=225 SPLASH_Y=387 WINDOWS=$work/windows.log \
QUORVEL_BUILD_DIR=$build QUORVEL_DEMO_DIR=$demo QUORVEL_WINDOW_LOG=$work/windows.log \
TEMP=$work/temp TMPDIR=$work/temp \
  xvfb-run -a -s "-screen 0 1024x1000x24" "$work/shoot.sh"
# The main window as it opens on a laptop and on a full HD screen: the whole
# screen, so that the picture shows how much of it the window takes.
cat >"$work/shoot-screen.sh" <<'SH'
#!/usr/bin/env bash
set -euo pipefail
rm -f "$WINDOWS"
bash "$ROOT/scripts/run.sh" >/dev/null &
pid=$!
until grep -qx TfrmSpecFormMain "$WINDOWS" 2>/dev/null; do sleep 0.1; done
sleep 3
import -window root "$OUT/main-window-$SIZE.png"
kill -TERM "$pid"
wait "$pid"
SH
chmod +x "$work/shoot-screen.sh"
for size in 1366x768 1920x1080; do
  # No placement saved by an earlier run: the window opens as on a first logon.
  printf '[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\nDBServerName=embedded\nDBName=%s\n' \
    "$demo/quorvel-demo.fdb" >"$demo/config/QuorvelMS/Quorvel.ini"
  ROOT=$root OUT=$out SIZE=$size WINDOWS=$work/windows.log \
  QUORVEL_BUILD_DIR=$build QUORVEL_DEMO_DIR=$demo QUORVEL_WINDOW_LOG=$work/windows.log \
  TEMP=$work/temp TMPDIR=$work/temp \
    xvfb-run -a -s "-screen 0 ${size}x24" "$work/shoot-screen.sh"
done
for f in "$out/start-window.png" "$out/main-window.png" "$out"/main-window-*x*.png; do
  convert "$f" -strip -colors 64 "$f"
done
ls -l "$out"
