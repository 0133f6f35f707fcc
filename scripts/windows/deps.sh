#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# Cross-builds the libraries Tavimor links on Windows from Debian's own source packages:
# libxml2, ICU, qtbase, libcsv, simdjson, libzip, libxlsxwriter, and the header-only CLI11
# and nlohmann-json,
# plus GoogleTest for the test suites. zlib is Debian's libz-mingw-w64-dev.
# Usage: deps.sh SOURCE_DIR PREFIX   (SOURCE_DIR holds the fetched .dsc files and tarballs)
# Called by build.sh; everything is written under PREFIX and the work folder beside it.
set -euo pipefail
src_dir="$1"
prefix="$2"
jobs="${TAVIMOR_WINDOWS_JOBS:-8}"
host=x86_64-w64-mingw32
toolchain="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/toolchain.cmake"
work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
log() { printf '[deps %(%H:%M:%S)T] %s\n' -1 "$*"; }

# Unpacks a source package with Debian's patches applied; prints the folder.
unpack() {
  local dsc
  dsc=$(ls "$src_dir"/"$1"_*.dsc)
  (cd "$work" && dpkg-source --no-check -x "$dsc" >/dev/null)
  ls -d "$work/$1"-*/ | head -n1
}

cmake_install() {  # source build-dir [cmake args]
  local s="$1" b="$2"; shift 2
  cmake -S "$s" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTAVIMOR_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$b.log" 2>&1
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1
  cmake --install "$b" >>"$b.log" 2>&1
}

log "libxml2"
s=$(unpack libxml2)
# Debian's patches touch the autotools inputs: regenerate, as its own build does.
(cd "$s" && autoreconf -fi >"$work/libxml2.log" 2>&1 &&
 ./configure --host=$host --prefix="$prefix" --enable-shared --disable-static \
   --without-python --without-lzma --without-iconv --without-icu --without-http --without-ftp \
   --with-zlib=/usr/$host >>"$work/libxml2.log" 2>&1 &&
 make -j "$jobs" >>"$work/libxml2.log" 2>&1 && make install >>"$work/libxml2.log" 2>&1)

# Static: libtool builds no MinGW DLL of it without -no-undefined.
log "libcsv"
s=$(unpack libcsv)
(cd "$s" && autoreconf -fi >"$work/libcsv.log" 2>&1 &&
 ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared >>"$work/libcsv.log" 2>&1 &&
 make -j "$jobs" >>"$work/libcsv.log" 2>&1 && make install >>"$work/libcsv.log" 2>&1)

log "simdjson, nlohmann-json, CLI11, GoogleTest"
cmake_install "$(unpack simdjson)" "$work/simdjson-build" -DBUILD_SHARED_LIBS=OFF \
  -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=OFF
cmake_install "$(unpack nlohmann-json3)" "$work/nlohmann-build" -DJSON_BuildTests=OFF
cmake_install "$(unpack cli11)" "$work/cli11-build" -DCLI11_BUILD_TESTS=OFF \
  -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF
# Static GoogleTest: the test programs then need no more DLLs than the products.
cmake_install "$(unpack googletest)" "$work/googletest-build" -DBUILD_SHARED_LIBS=OFF \
  -Dgtest_disable_pthreads=OFF

# Static zip libraries: zip archives (zlib's deflate only; no encryption, so no crypto
# library) and the .xlsx writer with its own minizip and locale-independent number output.
log "libzip, libxlsxwriter"
cmake_install "$(unpack libzip)" "$work/libzip-build" -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF \
  -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
cmake_install "$(unpack libxlsxwriter)" "$work/libxlsxwriter-build" -DBUILD_SHARED_LIBS=OFF \
  -DUSE_DTOA_LIBRARY=ON

log "ICU (native tools, then the cross build)"
s=$(unpack icu)
mkdir -p "$work/icu-native" "$work/icu-cross"
(cd "$work/icu-native" && "$s/source/configure" --disable-tests --disable-samples \
   --disable-extras >"$work/icu-native.log" 2>&1 && make -j "$jobs" >>"$work/icu-native.log" 2>&1)
(cd "$work/icu-cross" && "$s/source/configure" --host=$host --prefix="$prefix" \
   --with-cross-build="$work/icu-native" --enable-shared --disable-static --disable-tests \
   --disable-samples --disable-extras --disable-tools --with-data-packaging=library \
   >"$work/icu-cross.log" 2>&1 &&
 make -j "$jobs" >>"$work/icu-cross.log" 2>&1 && make install >>"$work/icu-cross.log" 2>&1)
# ICU installs its DLLs in lib/ beside the import libraries; Windows looks for them in bin/.
mkdir -p "$prefix/bin"
mv "$prefix"/lib/icu*.dll "$prefix/bin/" 2>/dev/null || true

log "qtbase"
s=$(unpack qtbase-opensource-src)
mkdir -p "$work/qtbase-build"
# Debian's qtbase source lacks wintab.h and SQLite. Widgets need neither OpenGL nor D-Bus.
(cd "$work/qtbase-build" && "$s/configure" -xplatform win32-g++ -device-option CROSS_COMPILE=$host- \
   -prefix "$prefix/qt" -opensource -confirm-license -release -shared \
   -nomake examples -nomake tests -no-feature-tabletevent -no-feature-sql -no-opengl -no-dbus \
   -no-icu -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
   >"$work/qtbase.log" 2>&1 &&
 make -j "$jobs" >>"$work/qtbase.log" 2>&1 && make install >>"$work/qtbase.log" 2>&1)

rm -rf "$work"
log "done: $prefix"
