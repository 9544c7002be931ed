#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Builds a static, position-independent libyuv from Debian's libyuv source
# package and installs libyuv.a and its headers into PREFIX. For the 32-bit
# x86 targets it is compiled with -msse2: without it libyuv leaves out its x86
# rows altogether (Debian's i386 package has none), and with it libyuv still
# picks its rows at run time from what the processor reports. Every
# scripts/libyuv-patches/*.patch is applied first; PREFIX/.stamp records the
# source version, flags, compiler and patches, and a matching stamp means
# nothing to do.
# Usage: scripts/build-libyuv.sh TARGET PREFIX
#   TARGET: x86_64-linux-gnu | i686-linux-gnu | i686-w64-mingw32 | x86_64-w64-mingw32
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET PREFIX" >&2
  exit 64
fi
case "$1" in
  x86_64-linux-gnu)
    cc=gcc cxx=g++ flags="" system="" ;;
  i686-linux-gnu)
    cc=gcc cxx=g++ flags="-m32 -msse2" system="" ;;
  i686-w64-mingw32)
    cc=i686-w64-mingw32-gcc-posix cxx=i686-w64-mingw32-g++-posix flags="-msse2"
    system="-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86" ;;
  x86_64-w64-mingw32)
    cc=x86_64-w64-mingw32-gcc-posix cxx=x86_64-w64-mingw32-g++-posix flags=""
    system="-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64" ;;
  *)
    echo "build-libyuv.sh: unknown target '$1'" >&2
    exit 64 ;;
esac

. "$(dirname "$0")/lib/source-build.sh"
source_build_init libyuv "$1" "$2"

stamp=$( {
  echo "libyuv $version"
  echo "target $target"
  echo "cc $cc: $($cc --version | head -n 1)"
  echo "cxx $cxx: $($cxx --version | head -n 1)"
  echo "flags $flags"
  echo "system $system"
  patch_stamp
} )
if source_build_current "$stamp" lib/libyuv.a include/libyuv.h; then
  exit 0
fi

source_build_prepare
(
  cd "$work/build"
  # shellcheck disable=SC2086
  cmake -S "$work/src" -B . $system -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON \
    -DTEST=OFF >configure.log 2>&1 || { tail -n 40 configure.log >&2; exit 1; }
  cmake --build . --target yuv -j "$jobs" >make.log 2>&1 || { tail -n 60 make.log >&2; exit 1; }
  mkdir -p "$prefix/lib"
  cp libyuv.a "$prefix/lib/"
  cp -R "$work/src/include" "$prefix/include"
)
source_build_done "$stamp"
