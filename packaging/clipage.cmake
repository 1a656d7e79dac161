# Writes the manual page of quorvel-cli: the template with the COMMANDS section
# made from the program's own help.
#   cmake -DCLI=quorvel-cli -DTEMPLATE=quorvel-cli.1.in -DOUTPUT=quorvel-cli.1
#         -DVERSION=x.y -DDATE=yyyy-mm-dd -P clipage.cmake
execute_process(COMMAND ${CLI} help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${CLI} help failed: ${result}")
endif()

function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A command's first line is indented by two spaces: its synopsis, then after
# three spaces its description; deeper indented lines go on with the description.
set(commands "")
# Line by line without CMake lists, which would treat the usage texts' square
# brackets and semicolons as syntax.
string(APPEND help "\n")
while(NOT help STREQUAL "")
  string(FIND "${help}" "\n" end)
  string(SUBSTRING "${help}" 0 ${end} line)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${help}" ${end} -1 help)
  if(line MATCHES "^  ([^ ].*)$")
    set(entry "${CMAKE_MATCH_1}")
    set(synopsis "${entry}")
    set(description "")
    string(FIND "${entry}" "   " split)
    if(split GREATER 0)
      string(SUBSTRING "${entry}" 0 ${split} synopsis)
      string(SUBSTRING "${entry}" ${split} -1 description)
      string(STRIP "${description}" description)
    endif()
    roff_escape("${synopsis}" synopsis)
    string(REPLACE "\"" "\\(dq" synopsis "${synopsis}")
    roff_escape("${description}" description)
    string(APPEND commands ".TP\n.B \"${synopsis}\"\n")
    if(NOT description STREQUAL "")
      string(APPEND commands "${description}\n")
    endif()
  elseif(line MATCHES "^    +([^ ].*)$" AND NOT commands STREQUAL "")
    roff_escape("${CMAKE_MATCH_1}" more)
    string(APPEND commands "${more}\n")
  endif()
endwhile()
if(commands STREQUAL "")
  message(FATAL_ERROR "${CLI} help listed no commands")
endif()

string(REGEX REPLACE "\n$" "" QUORVEL_CLI_COMMANDS "${commands}")
set(PROJECT_VERSION "${VERSION}")
set(QUORVEL_RELEASE_DATE "${DATE}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
