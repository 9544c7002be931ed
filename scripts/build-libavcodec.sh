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
#   TARGET: x86_64-linux-gnu | i686-linux-gnu | i686-w64-mingw32
# Environment: VELLUM_SOURCE_CACHE (default: build/deps/src in the repository)
#   where Debian's source is unpacked; JOBS (default: nproc, at most 8).
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET PREFIX" >&2
  exit 64
fi
target="$1"
prefix="$2"
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
cache=${VELLUM_SOURCE_CACHE:-$repo/build/deps/src}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 8 ] && jobs=8

mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

set -- --disable-everything --enable-decoder=hevc --enable-parser=hevc \
  --disable-autodetect --disable-programs --disable-doc --disable-network \
  --disable-avdevice --disable-avformat --disable-swscale --disable-swresample \
  --disable-postproc --disable-avfilter --enable-pic \
  --enable-static --disable-shared --x86asmexe=nasm
# Threads are autodetected, so named here: libavcodec's one-time table set-up
# is only safe between host threads when it is built with a thread library.
case "$target" in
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
  *)
    echo "build-libavcodec.sh: unknown target '$target'" >&2
    exit 64 ;;
esac

src=$("$here/fetch-debian-source.sh" ffmpeg "$cache")
version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$src/debian/changelog")

patches=""
for p in "$here"/ffmpeg-patches/*.patch; do
  [ -f "$p" ] && patches="$patches $p"
done

stamp=$( {
  echo "ffmpeg $version"
  echo "target $target"
  echo "cc $cc: $($cc --version | head -n 1)"
  echo "nasm: $(nasm -v)"
  printf 'option %s\n' "$@"
  for p in $patches; do
    echo "patch $(basename "$p") $(sha256sum < "$p" | cut -d' ' -f1)"
  done
} )

# One build per PREFIX at a time; a second caller waits and then finds the
# stamp.
exec 9>"$prefix.lock"
flock 9

if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp" ] &&
   [ -f "$prefix/lib/libavcodec.a" ] && [ -f "$prefix/lib/libavutil.a" ]; then
  exit 0
fi

echo "build-libavcodec.sh: building libavcodec $version for $target in $prefix" >&2
work="$prefix.work"
rm -rf "$work" "$prefix/.stamp" "$prefix/include" "$prefix/lib"
mkdir -p "$work"
cp -a "$src" "$work/src"
for p in $patches; do
  echo "build-libavcodec.sh: applying $(basename "$p")" >&2
  patch -d "$work/src" -p1 --forward --batch < "$p" >&2
done
mkdir -p "$work/build"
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
rm -rf "$work"
printf '%s\n' "$stamp" > "$prefix/.stamp"
echo "build-libavcodec.sh: done" >&2
