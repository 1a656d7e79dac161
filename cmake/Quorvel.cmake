# Helpers shared by the subsystem folders.

# Adds the listed subfolders of the current folder in order. A listed folder
# without a CMakeLists.txt is a mistake, not something to skip.
function(quorvel_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir}: listed as a subsystem but has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# quorvel_fixture_needs_root(fixture)
# Marks a CTest fixture whose setup needs root (a server that serves files as
# other accounts); the tests that require it get the label needs-root, so an
# ordinary user can run the rest with ctest -LE needs-root.
function(quorvel_fixture_needs_root fixture)
  set_property(GLOBAL APPEND PROPERTY QUORVEL_ROOT_FIXTURES ${fixture})
endfunction()

# quorvel_add_qtest(NAME name SOURCES ... LIBS ... [LABELS ...] [FIXTURES ...])
# One Qt Test executable registered with CTest; GUI tests run offscreen. The
# user's data folder (the submission history) is one under the build tree.
function(quorvel_add_qtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/runtime;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;QUORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${T_ENVIRONMENT}")
  get_property(root_fixtures GLOBAL PROPERTY QUORVEL_ROOT_FIXTURES)
  foreach(fixture IN LISTS T_FIXTURES)
    if(fixture IN_LIST root_fixtures)
      list(APPEND T_LABELS needs-root)
      break()
    endif()
  endforeach()
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_FIXTURES)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
endfunction()
