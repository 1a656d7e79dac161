#!/usr/bin/env bash
# Builds Quorvel and runs every test, twice: once on the normal build
# (warnings are errors), once on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), where the fuzz targets run as well and
# the first sanitizer report fails the test. On a fresh Debian 12 machine it
# first installs what is needed; the servers the tests talk to (Firebird,
# Samba, SMTP, HTTPS) are started on loopback by the tests' own fixtures.
# Arguments go to both ctest runs (e.g. -R tst_report).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build_dir=${QUORVEL_BUILD_DIR:-build}
sanitize_dir=${QUORVEL_SANITIZE_BUILD_DIR:-$build_dir-sanitize}
failed=()

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON
cmake --build "$build_dir" -j"$(nproc)"
(cd "$build_dir" && ctest --output-on-failure --timeout 900 "$@") || failed+=("tests on $build_dir")

CXX=clang++ cmake -S . -B "$sanitize_dir" -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$sanitize_dir" -j"$(nproc)"
# shellcheck source=scripts/sanitizer-env.sh
source scripts/sanitizer-env.sh
(cd "$sanitize_dir" && ctest --output-on-failure --timeout 900 "$@") || failed+=("tests on $sanitize_dir")

if [ ${#failed[@]} -gt 0 ]; then
  printf 'test.sh: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test.sh: all tests passed on $build_dir and $sanitize_dir"
