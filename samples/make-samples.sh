#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Regenerates the sample images in this directory from synthetic ffmpeg
# pictures, each encoded by one `vellum encode` command:
#   photo.vlm      still 320x240 from a PNG: a Mandelbrot rendering, with a
#                  text info record (tag 0x0100) after the header
#   alpha.vlm      still 201x151 from an RGBA PNG: colour gradients under a
#                  soft-edged disc; pictures 202x152 (4:2:0 rounds up), the
#                  alpha plane a second, full-range grey picture
#   animation.vlm  12 frames of 160x120 test pattern from a GIF, P pictures
#                  only, delays in hundredths of a second (10, the last 50),
#                  a two-entry colour table and an info record after the last
#                  frame
# Usage: samples/make-samples.sh [path/to/vellum]   (default: build/release/tools/vellum)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
vellum=${1:-$here/../build/release/tools/vellum}
if [ ! -x "$vellum" ]; then
  echo "make-samples.sh: no vellum tool at $vellum (build first, or pass its path)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff="ffmpeg -hide_banner -loglevel error"

$ff -f lavfi -i "mandelbrot=size=320x240:rate=1:start_x=-0.75:start_y=0:start_scale=2.6" \
  -frames:v 1 "$work/photo.png"
printf 'Synthetic sample: Mandelbrot set, 320x240, by vellum encode' >"$work/photo.txt"
"$vellum" encode "$work/photo.png" -o "$here/photo.vlm" --info "0x0100:$work/photo.txt"

$ff -f lavfi -i "gradients=size=201x151:rate=1:c0=0x1040c0:c1=0xf0a020:c2=0x20c060:seed=7" \
  -frames:v 1 \
  -vf "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*clip((68-hypot(X-100,Y-75))/16+0.5,0,1)'" \
  "$work/alpha.png"
"$vellum" encode "$work/alpha.png" -o "$here/alpha.vlm"

# A GIF of 12 frames at 10 per second whose last frame stays 0.5 s.
$ff -f lavfi -i "testsrc2=size=160x120:rate=10:duration=1.2" \
  -vf "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" -final_delay 50 \
  "$work/animation.gif"
printf 'Synthetic sample: test pattern, 12 frames, delays in 1/100 s' >"$work/animation.txt"
"$vellum" encode "$work/animation.gif" -o "$here/animation.vlm" --quality 30 \
  --colors '0,0,0;255,255,255' --info "0x0200:$work/animation.txt@11"

for f in photo alpha animation; do
  "$vellum" info "$here/$f.vlm"
done
