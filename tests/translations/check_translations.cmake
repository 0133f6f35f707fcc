# SPDX-License-Identifier: MIT
# Runs scripts/update_translations.sh over a copy of each translations/*.ts:
# a copy that changes means the committed file lacks texts of the form or of
# the code, or keeps texts that are gone. Then checks that the form's code
# hands no written-out text to tr_mw(), where lupdate would not see it.
file(GLOB ts_files "${SOURCE_DIR}/translations/*.ts")
if(NOT ts_files)
  message(FATAL_ERROR "translations/ holds no .ts file; run scripts/update_translations.sh")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
foreach(committed IN LISTS ts_files)
  get_filename_component(name "${committed}" NAME)
  set(copy "${WORK_DIR}/${name}")
  configure_file("${committed}" "${copy}" COPYONLY)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LUPDATE=${LUPDATE}
            ${BASH} ${SOURCE_DIR}/scripts/update_translations.sh ${copy}
    RESULT_VARIABLE failed
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "lupdate failed on ${name}:\n${output}")
  endif()
  file(READ "${committed}" before)
  file(READ "${copy}" after)
  if(NOT before STREQUAL after)
    execute_process(COMMAND diff -u "${committed}" "${copy}" OUTPUT_VARIABLE difference)
    message(FATAL_ERROR
      "translations/${name} is out of date; run scripts/update_translations.sh and commit it.\n${difference}")
  endif()
endforeach()

file(GLOB gui_sources "${SOURCE_DIR}/instrument_GUI/*.cpp" "${SOURCE_DIR}/instrument_GUI/*.h")
foreach(source IN LISTS gui_sources)
  file(STRINGS "${source}" hidden REGEX "tr_mw\\(\"")
  if(hidden)
    message(FATAL_ERROR "${source}: a text written out in tr_mw() is invisible to lupdate; "
                        "call QCoreApplication::translate(\"MainWindow\", ...) there:\n${hidden}")
  endif()
endforeach()
message(STATUS "${ts_files}: up to date")
