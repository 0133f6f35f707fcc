# SPDX-License-Identifier: MIT
# Appends to the list named `out` what mandoc's lint warns about in `page`, when `mandoc`
# (a path, or empty when mandoc is not there) is given. Included by the manual page checks.
function(tavimor_man_page_lint mandoc page out)
  if(NOT mandoc)
    return()
  endif()
  execute_process(COMMAND "${mandoc}" -T lint -W warning "${page}"
                  OUTPUT_VARIABLE lint ERROR_VARIABLE lint RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR lint)
    set(${out} ${${out}} "${page}: mandoc -T lint -W warning (${rc}): ${lint}" PARENT_SCOPE)
  endif()
endfunction()
