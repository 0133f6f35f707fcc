# SPDX-License-Identifier: MIT
# Checks that the manual page of tavimor-cli keeps up with the tool: a subsection for every
# subcommand its help lists, every option of the tool and of each subcommand, the tool's
# version in the title line, and (when groff and mandoc are there) no formatting or lint
# warnings.
#   cmake -DCLI=<tavimor-cli> -DMAN_PAGE=<page> -DVERSION=<x.y> [-DGROFF=<groff>] [-DMANDOC=<mandoc>] [-DEMULATOR=<runner>]
#         -P check_man_page.cmake
file(READ "${MAN_PAGE}" page)
# roff writes a literal minus as \- ; compare against the text a reader sees.
string(REPLACE "\\-" "-" page "${page}")
set(missing "")

# Prints the help of the tool or of one subcommand into `help_out`.
function(read_help help_out)
  execute_process(COMMAND ${EMULATOR} "${CLI}" ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tavimor-cli ${ARGN} --help exited with ${rc}")
  endif()
  set(${help_out} "${text}" PARENT_SCOPE)
endfunction()

# Adds each option of a help text that the page does not mention to `missing`.
function(check_options where text)
  string(REGEX MATCHALL "(^|[ ,])--?[a-z][a-z-]*" options "${text}")
  foreach(option IN LISTS options)
    string(REGEX REPLACE "^[ ,]" "" option "${option}")
    if(NOT option STREQUAL "-" AND NOT page MATCHES "[^a-z-]${option}[^a-z-]")
      list(APPEND missing "${where}: option ${option}")
    endif()
  endforeach()
  set(missing "${missing}" PARENT_SCOPE)
endfunction()

read_help(top)
check_options("tavimor-cli" "${top}")
# The subcommands are the first words of the lines after "Subcommands:" up to a blank line.
string(REGEX MATCH "Subcommands:\n([^\n]+\n)+" listing "${top}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" subcommands "${listing}")
if(NOT subcommands)
  message(FATAL_ERROR "no subcommands found in the help of tavimor-cli:\n${top}")
endif()
foreach(subcommand IN LISTS subcommands)
  string(STRIP "${subcommand}" subcommand)
  if(NOT page MATCHES "\n\\.SS ${subcommand}[ \n]")
    list(APPEND missing "subcommand ${subcommand} (no .SS ${subcommand} subsection)")
  endif()
  read_help(sub_help ${subcommand})
  check_options("${subcommand}" "${sub_help}")
endforeach()

if(NOT page MATCHES "\n\\.TH [^\n]*\"Tavimor ${VERSION}\"")
  list(APPEND missing "version ${VERSION} in the .TH line")
endif()

if(GROFF)
  execute_process(COMMAND "${GROFF}" -man -ww -z -Tutf8 "${MAN_PAGE}" ERROR_VARIABLE warnings RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR warnings)
    list(APPEND missing "a page groff formats without warnings (${rc}): ${warnings}")
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/man_page_lint.cmake)
tavimor_man_page_lint("${MANDOC}" "${MAN_PAGE}" missing)

if(missing)
  list(JOIN missing "\n  " lines)
  message(FATAL_ERROR "${MAN_PAGE} lacks:\n  ${lines}")
endif()
list(LENGTH subcommands count)
message(STATUS "manual page covers ${count} subcommands and their options")
