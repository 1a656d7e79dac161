# Sanitizer and fuzzer instrumentation for the whole build (QUORVEL_SANITIZE,
# QUORVEL_FUZZ). Every report stops the program: a test or fuzz run that hits
# one fails instead of printing a warning and going on.
if(QUORVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUORVEL_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(QUORVEL_SANITIZE ON)
  # Coverage feedback for libFuzzer in every library; only the fuzz targets
  # link libFuzzer itself (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QUORVEL_SANITIZE)
  set(quorvel_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # Line tables are all a sanitizer report needs; full debug information
  # would double the time this second build of the project takes in CI.
  add_compile_options(${quorvel_sanitizers} -O1 -gline-tables-only)
  add_link_options(${quorvel_sanitizers})
endif()
