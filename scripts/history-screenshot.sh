#!/usr/bin/env bash
# Takes the screenshot of the history window for docs/images on a virtual X
# display, from the window test's sample history:
#   scripts/history-screenshot.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:?usage: history-screenshot.sh BUILD_DIR}" && pwd)
out=$root/docs/images
mkdir -p "$out"
QUORVEL_SCREENSHOTS=$out QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$build/runtime \
  xvfb-run -a -s "-screen 0 1280x1000x24" "$build/bin/tst_historywindow" screenshot
convert "$out/history-window.png" -strip -colors 64 "$out/history-window.png"
ls -l "$out/history-window.png"
