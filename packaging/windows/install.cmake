# SPDX-License-Identifier: MIT
# The Windows install folder, as the installer and the portable zip hold it: both programs
# at the top with every DLL they load beside them, Qt's platform and style plugins in
# platforms/ and styles/, and the examples. Windows finds a program's DLLs in its own
# folder, so the folder runs wherever it is copied (a USB stick included).
if(NOT WIN32)
  return()
endif()

set(tavimor_windows_dll_dirs "" CACHE STRING "Folders holding the DLLs the Windows programs load")
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/tavimor.ico ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${TAVIMOR_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${TAVIMOR_INSTALL_BINDIR}/examples)

if(TAVIMOR_BUILD_GUI)
  # Qt's imported targets belong to the folders that found Qt: find its plugins here too.
  find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets)
  install(FILES $<TARGET_FILE:Qt5::QWindowsIntegrationPlugin> DESTINATION ${TAVIMOR_INSTALL_BINDIR}/platforms)
  # The native look of buttons and dialogs on Windows 7 and later.
  if(TARGET Qt5::QWindowsVistaStylePlugin)
    install(FILES $<TARGET_FILE:Qt5::QWindowsVistaStylePlugin> DESTINATION ${TAVIMOR_INSTALL_BINDIR}/styles)
  endif()
  set(tavimor_windows_programs $<TARGET_FILE:tavimor> $<TARGET_FILE:tavimor-cli>
      $<TARGET_FILE:Qt5::QWindowsIntegrationPlugin>)
  if(TARGET Qt5::QWindowsVistaStylePlugin)
    list(APPEND tavimor_windows_programs $<TARGET_FILE:Qt5::QWindowsVistaStylePlugin>)
  endif()
else()
  set(tavimor_windows_programs $<TARGET_FILE:tavimor-cli>)
endif()

# Every DLL the programs and plugins load, found in the given folders; Windows' own DLLs
# stay out.
install(CODE "
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${tavimor_windows_programs}
    RESOLVED_DEPENDENCIES_VAR tavimor_dlls
    UNRESOLVED_DEPENDENCIES_VAR tavimor_system_dlls
    DIRECTORIES ${tavimor_windows_dll_dirs}
    PRE_EXCLUDE_REGEXES \"^api-ms-\" \"^ext-ms-\"
    POST_EXCLUDE_REGEXES \"^[A-Za-z]:[/\\\\\\\\][Ww][Ii][Nn][Dd][Oo][Ww][Ss]\")
  # CMake looks for a Windows DLL by its name in lower case, which a folder on Linux may
  # not hold (Qt5Core.dll): such a name is looked for again, ignoring case.
  foreach(name IN LISTS tavimor_system_dlls)
    foreach(dir IN ITEMS ${tavimor_windows_dll_dirs})
      file(GLOB candidates \"\${dir}/*.dll\")
      foreach(candidate IN LISTS candidates)
        get_filename_component(candidate_name \${candidate} NAME)
        string(TOLOWER \${candidate_name} candidate_name)
        if(candidate_name STREQUAL name)
          list(APPEND tavimor_dlls \${candidate})
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES tavimor_dlls)
  foreach(dll IN LISTS tavimor_dlls)
    file(INSTALL \${dll} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TAVIMOR_INSTALL_BINDIR}\")
  endforeach()
")
