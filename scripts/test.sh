#!/usr/bin/env bash
# Builds Quorvel and runs every test, twice: once on the normal build
# (warnings are errors), once on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), where the fuzz targets run as well and
# the first sanitizer report fails the test. On a fresh Debian 12 machine it
# first installs what is needed; the servers the tests talk to (Firebird,
# Samba, SMTP, HTTPS) are started on loopback by the tests' own fixtures.
# Arguments go to both ctest runs (e.g. -R tst_report). At the end, also after
# a failure, it prints the wall time of each stage.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${QUORVEL_BUILD_DIR:-build}
sanitize_dir=${QUORVEL_SANITIZE_BUILD_DIR:-$build_dir-sanitize}
failed=()
stage_names=()
stage_seconds=()
started=$(date +%s)

print_stage_times() {
  local i
  echo "test.sh: wall time per stage"
  for i in "${!stage_names[@]}"; do
    printf '  %-34s %4d min %02d s\n' "${stage_names[$i]}" $(( stage_seconds[i] / 60 )) $(( stage_seconds[i] % 60 ))
  done
  local total=$(( $(date +%s) - started ))
  printf '  %-34s %4d min %02d s\n' "all" $(( total / 60 )) $(( total % 60 ))
}
trap print_stage_times EXIT

# stage NAME COMMAND...: runs the command and notes its wall time; returns its status.
stage() {
  local name=$1 begin status=0
  shift
  begin=$(date +%s)
  "$@" || status=$?
  stage_names+=("$name")
  stage_seconds+=($(( $(date +%s) - begin )))
  return "$status"
}

run_tests() {
  (cd "$1" && shift && ctest --output-on-failure --timeout 900 "$@")
}

stage "install" bash scripts/install-deps.sh

stage "configure $build_dir" cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON
stage "build $build_dir" cmake --build "$build_dir" -j"$(nproc)"
stage "tests on $build_dir" run_tests "$build_dir" "$@" || failed+=("tests on $build_dir")

stage "configure $sanitize_dir" env CXX=clang++ cmake -S . -B "$sanitize_dir" -DCMAKE_BUILD_TYPE=Debug \
  -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_BENCH=OFF
stage "build $sanitize_dir" cmake --build "$sanitize_dir" -j"$(nproc)"
# shellcheck source=scripts/sanitizer-env.sh
source scripts/sanitizer-env.sh
stage "tests on $sanitize_dir" run_tests "$sanitize_dir" "$@" || failed+=("tests on $sanitize_dir")

if [ ${#failed[@]} -gt 0 ]; then
  printf 'test.sh: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test.sh: all tests passed on $build_dir and $sanitize_dir"
