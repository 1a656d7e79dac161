#!/usr/bin/env bash
# Takes the screenshots of the filled CHN and XPS tabs and of the element
# picker for docs/images, against the loopback Firebird server of the test
# fixture (as root, like the tests):
#   scripts/tab-screenshots.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:?usage: tab-screenshots.sh BUILD_DIR}" && pwd)
out=$root/docs/images
work=$(mktemp -d)
cleanup() {
  bash "$root/scripts/firebird-fixture.sh" cleanup "$build" >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target tab-screenshots >/dev/null
bash scripts/firebird-fixture.sh setup "$build" >/dev/null
mkdir -p "$work/config/QuorvelMS" "$work/temp" "$out"
server=$(sed -n 's/^Server = //p' "$build/firebird/site.ini")
database=$(sed -n 's/^Database = //p' "$build/firebird/site.ini")
printf '[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\nDBServerName=%s\nDBName=%s\n' \
  "$server" "$database" >"$work/config/QuorvelMS/Quorvel.ini"
QT_QPA_PLATFORM=offscreen QUORVEL_SITE_CONFIG=$build/firebird/site.ini XDG_CONFIG_HOME=$work/config \
XDG_RUNTIME_DIR=$build/runtime TEMP=$work/temp \
  "$build/bin/tab-screenshots" "$root/data" "$out"
for f in tab-chn tab-xps element-picker; do
  convert "$out/$f.png" -strip "$out/$f.png"
done
