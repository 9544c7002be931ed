#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs into a scratch prefix and checks the desktop pieces land where
# gdk-pixbuf and shared-mime-info look below it, with the MIME database
# updated; then runs the two lines the install prints for a prefix outside
# the system's and checks that, with nothing else set (no LD_LIBRARY_PATH),
# the installed module finds the installed library and thumbnails a sample,
# and that the system's own loaders still load; then moves the prefix and
# checks that the tool and the module still find the library.
# Usage: install_test.sh BUILD_DIR MODULEDIR QUERY_LOADERS SAMPLE
#   MODULEDIR: the module directory, relative to the prefix or absolute.
set -eu
build_dir=$1 moduledir=$2 query_loaders=$3 sample=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }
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

# The printed lines, as a user would paste them.
grep -E "^  ('[^']*gdk-pixbuf-query-loaders' |export GDK_PIXBUF_MODULE_FILE=)" \
  "$work/install.log" >"$work/lines.sh" || true
[ "$(wc -l <"$work/lines.sh")" -eq 2 ] || fail "the install did not print the two lines"
unset LD_LIBRARY_PATH GDK_PIXBUF_MODULE_FILE XDG_DATA_DIRS
cat >>"$work/lines.sh" <<EOT
grep -q '"vellum"' "\$GDK_PIXBUF_MODULE_FILE" || { echo "install_test: the module is not in the cache" >&2; exit 1; }
"$query_loaders" | grep '^"/' | while read -r module; do
  grep -qxF "\$module" "\$GDK_PIXBUF_MODULE_FILE" ||
    { echo "install_test: the system's loader \$module is not in the cache" >&2; exit 1; }
done
XDG_DATA_HOME="$work/home" gdk-pixbuf-thumbnailer -s 64 "$sample" "$work/thumb.png"
EOT
sh -e "$work/lines.sh" || fail "the printed lines do not give a working loader"
size=$(od -An -tx1 -j16 -N8 "$work/thumb.png" | tr -d ' \n')
# 64 x 48 as two big-endian 32-bit numbers.
[ "$size" = "0000004000000030" ] || fail "thumbnail size $size, not 64 x 48"

# The run paths are relative: moved elsewhere, the tool and the module still
# find the library.
mv "$prefix" "$work/moved"
"$work/moved/bin/vellum" info "$sample" >/dev/null || fail "the moved tool does not run"
"$query_loaders" "$work/moved/${module#"$prefix"/}" | grep -q '"vellum"' ||
  fail "the moved module does not load"
echo "install_test: module, MIME type and thumbnailer installed under $prefix"
