# SPDX-License-Identifier: MIT
# Windows programs carry the icon and a version resource (name, version, publisher), as
# Explorer and Apps & features show them.
function(tavimor_add_windows_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(tavimor_rc_icon ${PROJECT_SOURCE_DIR}/assets/icons/tavimor.ico)
  set(tavimor_rc_description ${description})
  set(tavimor_rc_name ${target})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
