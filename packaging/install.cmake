# Desktop integration and documentation installed beside the two programs: the menu entry,
# the icon in the freedesktop icon theme, and the command-line tool's manual page. Windows
# has neither menu entries of this kind nor manual pages; its program carries its icon.
include(GNUInstallDirs)

if(TAVIMOR_BUILD_GUI AND UNIX AND NOT APPLE)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.tavimor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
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

# Manual pages are installed compressed, as Debian and most distributions keep them.
if(UNIX)
  set(tavimor_man_page ${PROJECT_SOURCE_DIR}/docs/tavimor-cli.1)
  set(tavimor_man_page_gz ${PROJECT_BINARY_DIR}/tavimor-cli.1.gz)
  find_program(TAVIMOR_GZIP gzip REQUIRED)
  # -n leaves the name and time out of the header, so the package builds reproducibly.
  add_custom_command(OUTPUT ${tavimor_man_page_gz}
    COMMAND ${TAVIMOR_GZIP} -9 -n -c ${tavimor_man_page} > ${tavimor_man_page_gz}
    DEPENDS ${tavimor_man_page}
    COMMENT "Compressing the manual page of tavimor-cli"
    VERBATIM)
  add_custom_target(tavimor_man_page ALL DEPENDS ${tavimor_man_page_gz})
  install(FILES ${tavimor_man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
