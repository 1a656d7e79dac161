#!/usr/bin/env bash
# Builds Quorvel and runs every test. On a fresh Debian 12 machine it first
# installs what is needed; the servers the tests talk to (Firebird, Samba,
# SMTP, HTTPS) are started on loopback by the tests' own fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build_dir=${QUORVEL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j"$(nproc)"
cd "$build_dir"
ctest --output-on-failure --timeout 900 "$@"
