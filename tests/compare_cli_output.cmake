# SPDX-License-Identifier: MIT
# Runs `tavimor-cli fill INPUT` and compares its standard output byte for byte with GOLDEN.
# EMULATOR, when given, runs the tool (Wine, for the Windows build).
execute_process(COMMAND ${EMULATOR} ${CLI} fill ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tavimor-cli fill ${INPUT} exited with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${GOLDEN} RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${OUTPUT} differs from ${GOLDEN}")
endif()
