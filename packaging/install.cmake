# SPDX-License-Identifier: MIT
# Desktop integration and documentation installed beside the two programs: the menu entry,
# the drafts' file type, the AppStream entry, the icon in the freedesktop icon theme, the
# manual pages, bash completion, the changelog and the copyright file. Windows has neither
# menu entries of this kind nor manual pages; its program carries its icon.
include(GNUInstallDirs)

if(TAVIMOR_BUILD_GUI AND UNIX AND NOT APPLE)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.tavimor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The drafts' own file type, and the entry software centres list.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.tavimor.mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME org.example.tavimor.xml)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.tavimor.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/tavimor.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # Every rendered size, named tavimor-<N>.png by scripts/make_icons.sh, goes to hicolor/NxN.
  file(GLOB tavimor_icon_pngs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/icons/tavimor-*.png)
  foreach(png IN LISTS tavimor_icon_pngs)
    string(REGEX REPLACE ".*tavimor-([0-9]+)\\.png$" "\\1" size "${png}")
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tavimor.png)
  endforeach()
endif()

# Manual pages and the changelog are installed compressed, as Debian keeps them.
if(UNIX)
  find_program(TAVIMOR_GZIP gzip REQUIRED)
  set(tavimor_compressed "")
  # Each: the source, then where it goes and under which name.
  set(tavimor_compress_list
    docs/tavimor-cli.1 ${CMAKE_INSTALL_MANDIR}/man1 tavimor-cli.1.gz
    packaging/changelog ${CMAKE_INSTALL_DOCDIR} changelog.gz)
  if(TAVIMOR_BUILD_GUI)
    list(APPEND tavimor_compress_list docs/tavimor.1 ${CMAKE_INSTALL_MANDIR}/man1 tavimor.1.gz)
  endif()
  list(LENGTH tavimor_compress_list count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET tavimor_compress_list ${i} source)
    list(GET tavimor_compress_list ${j} destination)
    list(GET tavimor_compress_list ${k} name)
    set(output ${PROJECT_BINARY_DIR}/compressed/${name})
    # -n leaves the name and time out of the header, so the package builds reproducibly.
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/compressed
      COMMAND ${TAVIMOR_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/${source} > ${output}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
    list(APPEND tavimor_compressed ${output})
    install(FILES ${output} DESTINATION ${destination})
  endforeach()
  add_custom_target(tavimor_compressed_docs ALL DEPENDS ${tavimor_compressed})
  # Completion for bash, where bash-completion loads it when tavimor-cli is first typed.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tavimor-cli.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tavimor-cli)
  # The licence of the programs and of what they link, where Debian looks for it.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# A stripped install (the package's) also drops the compilers' version notes in .comment,
# as Debian's own packages do; the programs install before this runs.
if(UNIX AND NOT APPLE)
  find_program(TAVIMOR_OBJCOPY objcopy)
  if(TAVIMOR_OBJCOPY)
    set(tavimor_programs tavimor-cli)
    if(TAVIMOR_BUILD_GUI)
      list(APPEND tavimor_programs tavimor)
    endif()
    foreach(program IN LISTS tavimor_programs)
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${TAVIMOR_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
            RESULT_VARIABLE rc)
          if(NOT rc EQUAL 0)
            message(FATAL_ERROR \"objcopy could not remove .comment from ${program}\")
          endif()
        endif()")
    endforeach()
  endif()
endif()
