#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Regenerates the sample images in this directory from synthetic ffmpeg
# sources, encoded by x265 and packed by the vellum tool:
#   photo.vlm      still 320x240: a Mandelbrot rendering, intra-coded, with a
#                  text info record (tag 0x0100) after the header
#   alpha.vlm      still 201x151 with an alpha plane: colour gradients under
#                  a soft-edged disc; pictures 202x152 (4:2:0 rounds up)
#   animation.vlm  12 frames of 160x120 test pattern, P pictures only, delays
#                  in hundredths of a second, a two-entry colour table and an
#                  info record after the last frame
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

# encode SOURCE FRAMES SIZE OUT X265-OPTIONS...: renders an ffmpeg lavfi
# source as 4:2:0 and encodes it deterministically (one thread pool, one
# frame thread) with no encoder-info SEI.
encode() {
  src=$1 frames=$2 size=$3 out=$4
  shift 4
  ffmpeg -hide_banner -loglevel error -f lavfi -i "$src" -frames:v "$frames" -s "$size" \
    -pix_fmt yuv420p -f yuv4mpegpipe - |
    x265 --log-level error --input - --y4m --preset slow --pools 1 --frame-threads 1 \
      --no-info --no-progress "$@" -o "$out"
}

# Still photo: one intra picture with its parameter sets.
encode "mandelbrot=size=320x240:rate=1:start_x=-0.75:start_y=0:start_scale=2.6" \
  1 320x240 "$work/photo.hevc" --keyint 1 --crf 26
printf 'Synthetic sample: Mandelbrot set, 320x240, encoded by x265' >"$work/photo.txt"
"$vellum" pack -o "$here/photo.vlm" --size 320x240 --frame "$work/photo.hevc" \
  --info "0x0100:$work/photo.txt"

# Still with alpha plane: the alpha shape is a grey 4:2:0 picture (luma =
# alpha, chroma 128) of the same size, a disc whose edge falls off over 16
# pixels. Both records are intra pictures with parameter sets.
encode "gradients=size=202x152:rate=1:c0=0x1040c0:c1=0xf0a020:c2=0x20c060:seed=7" \
  1 202x152 "$work/alpha-colour.hevc" --keyint 1 --crf 22
encode "color=c=black:size=202x152:rate=1,format=yuv420p,geq=lum='255*clip((68-hypot(X-101,Y-76))/16+0.5,0,1)':cb=128:cr=128" \
  1 202x152 "$work/alpha-shape.hevc" --keyint 1 --crf 18
"$vellum" pack -o "$here/alpha.vlm" --size 201x151 --frame "$work/alpha-colour.hevc" \
  --alpha "$work/alpha-shape.hevc"

# Animation: P pictures only (no B-frames, one intra picture at the start),
# split into one access unit per file by ffmpeg's image2 muxer.
encode "testsrc2=size=160x120:rate=10" 12 160x120 "$work/animation.hevc" \
  --bframes 0 --keyint 250 --crf 30
mkdir "$work/frames"
ffmpeg -hide_banner -loglevel error -i "$work/animation.hevc" -c:v copy -f image2 \
  "$work/frames/%03d.hevc"
set --
k=0
for f in "$work"/frames/*.hevc; do
  delay=10
  if [ "$k" -eq 11 ]; then delay=50; fi
  set -- "$@" --frame "$f:$delay"
  k=$((k + 1))
done
printf 'Synthetic sample: test pattern, 12 frames, delays in 1/100 s' >"$work/animation.txt"
"$vellum" pack -o "$here/animation.vlm" --size 160x120 --animated --colors '0,0,0;255,255,255' \
  "$@" --info "0x0200:$work/animation.txt@11"

for f in photo alpha animation; do
  "$vellum" info "$here/$f.vlm"
done
