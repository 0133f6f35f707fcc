# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr
# (scripts/build_deb.sh does both); the package installs under /usr, the DEB generator's
# default. Runtime dependencies are computed by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tavimor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavimor developers")
set(CPACK_PACKAGE_CONTACT "Tavimor developers <tavimor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "describe a spectroscopy instrument and save its XML import file")
# Lines as they appear in `apt show tavimor`.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tavimor turns the description of one laboratory spectroscopy instrument into"
  "the XML import file that the KORVEL spectroscopy database expects for data of"
  "type \"instrument\"."
  "The desktop form, tavimor, collects the values in eight tabs, checks them and"
  "saves the file. The command-line tool, tavimor-cli, builds the same documents"
  "from records in JSON or CSV (as spreadsheets save them), for scripts and"
  "batches, and reads documents back into records.")
# Quotes and backslashes in the values reach the package unchanged.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavimor developers <tavimor@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# tavimor_<version>_<arch>.deb, the name Debian's tools give a package file.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
