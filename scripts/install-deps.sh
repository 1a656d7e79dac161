#!/usr/bin/env bash
# Installs every Debian package Quorvel needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
  libqt6sql6-ibase libqt6sql6-sqlite libqt6svg6 qt6-qpa-plugins
  libgl-dev
  firebird3.0-server firebird3.0-utils firebird-dev
  libzint-dev zint libpodofo-dev libcurl4-openssl-dev libssl-dev
  libzxing-dev zxing-cpp-tools qt6-image-formats-plugins
  libsmbclient-dev samba smbclient
  sqlite3 libsqlite3-dev
  python3 python3-aiosmtpd python3-zxing-cpp python3-pypdf python3-periodictable python3-pil
  poppler-utils libpoppler-qt6-dev qpdf xvfb xauth imagemagick
  clang libfuzzer-14-dev libclang-rt-14-dev
  libbenchmark-dev
  openssl ca-certificates
  fonts-dejavu-core fonts-liberation
  dpkg-dev desktop-file-utils appstream lintian man-db
)

run_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -E "$@"; fi
}

export DEBIAN_FRONTEND=noninteractive
# One query for all packages: starting the program must not wait for this.
declare -A installed=()
while read -r name status; do
  [[ $status == "install ok installed" ]] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
run_root apt-get update -q
run_root apt-get install -y -q --no-install-recommends "${missing[@]}"
