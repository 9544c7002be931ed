#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs into a scratch prefix and checks the desktop pieces land where
# gdk-pixbuf and shared-mime-info look below it, with the MIME database
# updated, and that the installed module thumbnails a sample with the
# installed library.
# Usage: install_test.sh BUILD_DIR MODULEDIR QUERY_LOADERS SAMPLE LIBDIR
#   MODULEDIR: the module directory, relative to the prefix or absolute;
#   LIBDIR: the library directory, relative to the prefix.
set -eu
build_dir=$1 moduledir=$2 query_loaders=$3 sample=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
libdir="$prefix/$5"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log"
case $moduledir in /*) ;; *) moduledir="$prefix/$moduledir" ;; esac

fail() {
  echo "install_test: $*" >&2
  exit 1
}
module="$moduledir/libpixbufloader-vellum.so"
[ -f "$module" ] || fail "no module at $module"
[ -f "$prefix/share/mime/packages/vellum.xml" ] || fail "no MIME package"
grep -q 'image/x-vellum' "$prefix/share/mime/types" || fail "MIME database not updated"
entry="$prefix/share/thumbnailers/vellum.thumbnailer"
[ -f "$entry" ] || fail "no thumbnailer entry"
grep -q '^MimeType=image/x-vellum;$' "$entry" || fail "thumbnailer entry without the MIME type"

# The installed module, its library found in the prefix.
LD_LIBRARY_PATH="$libdir" "$query_loaders" "$module" >"$work/loaders.cache"
grep -q '"vellum"' "$work/loaders.cache" || fail "the installed module does not load"
GDK_PIXBUF_MODULE_FILE="$work/loaders.cache" XDG_DATA_DIRS="$prefix/share" \
  XDG_DATA_HOME="$work/home" LD_LIBRARY_PATH="$libdir" \
  gdk-pixbuf-thumbnailer -s 64 "$sample" "$work/thumb.png"
size=$(od -An -tx1 -j16 -N8 "$work/thumb.png" | tr -d ' \n')
# 64 x 48 as two big-endian 32-bit numbers.
[ "$size" = "0000004000000030" ] || fail "thumbnail size $size, not 64 x 48"
echo "install_test: module, MIME type and thumbnailer installed under $prefix"
