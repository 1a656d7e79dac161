# Sanitizer settings for running the tests of a QUORVEL_SANITIZE build by hand:
#   source scripts/sanitizer-env.sh && (cd build-sanitize && ctest)
# The first report stops the program with a failing exit code; leaks are
# reported at exit, except those listed in lsan-suppressions.txt (libraries
# that are not ours).
quorvel_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$quorvel_scripts/lsan-suppressions.txt:print_suppressions=0
unset quorvel_scripts
