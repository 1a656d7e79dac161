# Sanitizer settings for running the tests of a QUORVEL_SANITIZE build by hand:
#   source scripts/sanitizer-env.sh && (cd build-sanitize && ctest)
# The first report stops the program with a failing exit code; leaks are
# reported at exit, except those listed in lsan-suppressions.txt (libraries
# that are not ours).
quorvel_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# use_tls=0: the LeakSanitizer of clang 14 crashes ("Tracer caught signal 11")
# walking a stale dynamic-TLS entry of the main thread on Debian 12 (seen in
# tst_logonfirebird), so thread-local storage is not scanned. That can only
# add reports, never hide one; lsan-suppressions.txt lists those it adds.
export LSAN_OPTIONS=suppressions=$quorvel_scripts/lsan-suppressions.txt:print_suppressions=0:use_tls=0
unset quorvel_scripts
