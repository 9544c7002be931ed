#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Builds a static, position-independent libavcodec holding only the HEVC
# decoder and parser (with the libavutil it needs) from Debian's ffmpeg source
# package, and installs libavcodec.a, libavutil.a, their headers and .pc files
# into PREFIX. Every scripts/ffmpeg-patches/*.patch is applied, in name order,
# to a copy of the source first. PREFIX/.stamp records the source version, the
# configure options, the compiler and the patches; when they match, nothing is
# done, so build trees of one target share a PREFIX.
# Usage: scripts/build-libavcodec.sh TARGET PREFIX
#   TARGET: x86_64-linux-gnu | i686-linux-gnu | i686-w64-mingw32 | x86_64-w64-mingw32
# Environment: VELLUM_SOURCE_CACHE (default: build/deps/src in the repository)
#   where Debian's source is unpacked; JOBS (default: nproc, at most 8).
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET PREFIX" >&2
  exit 64
fi

set -- "$1" "$2" --disable-everything --enable-decoder=hevc --enable-parser=hevc \
  --disable-autodetect --disable-programs --disable-doc --disable-network \
  --disable-avdevice --disable-avformat --disable-swscale --disable-swresample \
  --disable-postproc --disable-avfilter --enable-pic \
  --enable-static --disable-shared --x86asmexe=nasm
# Threads are autodetected, so named here: libavcodec's one-time table set-up
# is only safe between host threads when it is built with a thread library.
case "$1" in
  x86_64-linux-gnu)
    cc=gcc
    set -- "$@" --arch=x86_64 --enable-pthreads ;;
  i686-linux-gnu)
    cc="gcc -m32"
    set -- "$@" --arch=x86 --target-os=linux --enable-pthreads ;;
  i686-w64-mingw32)
    cc=i686-w64-mingw32-gcc-posix
    set -- "$@" --enable-cross-compile --arch=x86 --target-os=mingw32 \
      --cross-prefix=i686-w64-mingw32- --enable-w32threads ;;
  x86_64-w64-mingw32)
    cc=x86_64-w64-mingw32-gcc-posix
    set -- "$@" --enable-cross-compile --arch=x86_64 --target-os=mingw64 \
      --cross-prefix=x86_64-w64-mingw32- --enable-w32threads ;;
  *)
    echo "build-libavcodec.sh: unknown target '$1'" >&2
    exit 64 ;;
esac

. "$(dirname "$0")/lib/source-build.sh"
source_build_require nasm ${cc%% *}
source_build_init ffmpeg "$1" "$2"
shift 2

stamp=$( {
  echo "ffmpeg $version"
  echo "target $target"
  echo "cc $cc: $($cc --version | head -n 1)"
  echo "nasm: $(nasm -v)"
  printf 'option %s\n' "$@"
  patch_stamp
} )
if source_build_current "$stamp" lib/libavcodec.a lib/libavutil.a; then
  exit 0
fi

source_build_prepare
(
  cd "$work/build"
  "$work/src/configure" --prefix="$prefix" --cc="$cc" "$@" >configure.log 2>&1 || {
    tail -n 40 configure.log >&2
    tail -n 40 ffbuild/config.log >&2 || true
    exit 1
  }
  make -j "$jobs" >make.log 2>&1 || { tail -n 60 make.log >&2; exit 1; }
  make install >>make.log 2>&1 || { tail -n 20 make.log >&2; exit 1; }
)
source_build_done "$stamp"
