#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Decodes the sample images with the built vellum tool: prints `vellum info`
# for each and writes PNG files under demo/. `make demo` installs what is
# missing and builds first.
# Usage: scripts/demo.sh [BUILD_DIR]   (default: build/demo)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/demo}
case "$build" in
  /*) ;;
  *) build="$root/$build" ;;
esac
vellum="$build/tools/vellum"
if [ ! -x "$vellum" ]; then
  echo "demo.sh: no vellum tool at $vellum; run 'make demo' or build first" >&2
  exit 1
fi

out="$root/demo"
mkdir -p "$out"
for name in photo alpha animation; do
  sample="$root/samples/$name.vlm"
  echo
  "$vellum" info "$sample"
  echo
  if [ "$name" = animation ]; then
    "$vellum" decode "$sample" --all -o "$out/$name.png"
  else
    "$vellum" decode "$sample" -o "$out/$name.png"
  fi
done
# Two more requests: the alpha sample premultiplied, the photo at half size.
"$vellum" decode "$root/samples/alpha.vlm" --premultiplied -o "$out/alpha-premultiplied.png"
"$vellum" decode "$root/samples/photo.vlm" --size 160x120 -o "$out/photo-160x120.png"

echo
echo "PNG files are in $out:"
ls "$out"
cat <<EOT

The vellum tool is $vellum
(make install puts it in /usr/local/bin; 'vellum COMMAND --help' for each command).
Try next:
  $vellum encode your-picture.png -o mine.vlm     # PNG, JPEG, GIF or Y4M
  $vellum info mine.vlm
  $vellum decode mine.vlm -o mine.png
EOT
