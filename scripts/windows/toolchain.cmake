# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# TAVIMOR_WINDOWS_PREFIX is the folder scripts/windows/deps.sh installed the libraries into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tavimor_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tavimor_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tavimor_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${tavimor_mingw}-windres)
set(CMAKE_AR ${tavimor_mingw}-gcc-ar-posix)
set(CMAKE_RANLIB ${tavimor_mingw}-gcc-ranlib-posix)

# The values reach try_compile projects as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVIMOR_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${tavimor_mingw})
if(TAVIMOR_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TAVIMOR_WINDOWS_PREFIX} ${TAVIMOR_WINDOWS_PREFIX}/qt)
endif()
# pkg-config reads the cross-built libraries' .pc files, never the machine's own.
if(TAVIMOR_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${TAVIMOR_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under Wine, with the libraries' DLLs and Qt's plugins (wine_run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
