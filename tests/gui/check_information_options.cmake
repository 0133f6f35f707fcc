# SPDX-License-Identifier: MIT
# Runs `tavimor --version` and `tavimor --help` with no display at all, so that
# an answer that needs Qt's window system fails, and checks what each prints,
# that it exits 0 and writes nothing to standard error; then checks that the
# manual page names every option of the usage and the version, and (when mandoc
# is there) that mandoc finds nothing to warn about in it.
#   cmake -DFORM=<tavimor> -DMAN_PAGE=<tavimor.1> -DVERSION=<x.y> [-DMANDOC=<mandoc>] -P check_information_options.cmake
set(failures "")

# Each case: the option, then a regular expression for the whole of standard output.
set(cases
  "--version" "^tavimor ${VERSION}\n$"
  "--help" "^Usage: tavimor \\[FILE\\]\n.*FILE, when given.*\\.tavimor\\.json.*--help .*--version .*")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} option)
  list(GET cases ${j} expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            "${FORM}" ${option}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 20)
  if(NOT rc STREQUAL "0" OR err OR NOT out MATCHES "${expected}")
    list(APPEND failures "tavimor ${option}: exit ${rc}, stdout '${out}', stderr '${err}'")
  endif()
  if(option STREQUAL "--help")
    set(help "${out}")
  endif()
endforeach()

file(READ "${MAN_PAGE}" page)
string(REPLACE "\\-" "-" page "${page}")
string(REGEX MATCHALL "\n  --[a-z-]+" options "${help}")
foreach(option IN LISTS options)
  string(STRIP "${option}" option)
  if(NOT page MATCHES "\n\\.B ${option}\n")
    list(APPEND failures "${MAN_PAGE} does not describe ${option}")
  endif()
endforeach()
if(NOT page MATCHES "\n\\.TH [^\n]*\"Tavimor ${VERSION}\"")
  list(APPEND failures "${MAN_PAGE} lacks version ${VERSION} in its .TH line")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../packaging/man_page_lint.cmake)
tavimor_man_page_lint("${MANDOC}" "${MAN_PAGE}" failures)

if(failures)
  list(JOIN failures "\n  " lines)
  message(FATAL_ERROR "information options:\n  ${lines}")
endif()
