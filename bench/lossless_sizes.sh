#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Sizes of lossless files made from PNG pictures: the PNG itself, cwebp
# -lossless (-z 9, its smallest), `vellum encode --lossless` (R, G and B as
# lossless 4:4:4 planes, exact) at each libx265 preset, and lossless 4:4:4
# YCbCr from a Y4M made by ffmpeg (exact on the planes, not on the RGB bytes).
# With no PICTURE a graphic (ffmpeg's testsrc2) and a noisy gradient are made.
# Usage: bench/lossless_sizes.sh VELLUM DIR [PICTURE.png ...]
set -eu
vellum=$1
dir=$2
shift 2
mkdir -p "$dir"
ff="ffmpeg -hide_banner -loglevel error -y"
if [ $# -eq 0 ]; then
  $ff -f lavfi -i testsrc2=size=1024x768 -frames:v 1 -pix_fmt rgb24 "$dir/graphic.png"
  $ff -f lavfi -i "gradients=size=1024x768:seed=4,noise=alls=12:allf=t" -frames:v 1 \
    -pix_fmt rgb24 "$dir/noisy-gradient.png"
  set -- "$dir/graphic.png" "$dir/noisy-gradient.png"
fi
size() { stat -c %s "$1"; }
printf '%-22s %10s %10s' picture PNG cwebp
for preset in ultrafast fast medium slow veryslow; do printf ' %10s' "$preset"; done
printf ' %10s\n' ycbcr444
for picture in "$@"; do
  name=$(basename "$picture" .png)
  cwebp -quiet -lossless -z 9 "$picture" -o "$dir/$name.webp"
  printf '%-22s %10s %10s' "$name" "$(size "$picture")" "$(size "$dir/$name.webp")"
  for preset in ultrafast fast medium slow veryslow; do
    "$vellum" encode --quiet --lossless --preset "$preset" "$picture" -o "$dir/$name-$preset.vlm"
    printf ' %10s' "$(size "$dir/$name-$preset.vlm")"
  done
  $ff -i "$picture" -pix_fmt yuv444p -strict -1 "$dir/$name.y4m"
  "$vellum" encode --quiet --lossless "$dir/$name.y4m" -o "$dir/$name-ycbcr.vlm"
  printf ' %10s\n' "$(size "$dir/$name-ycbcr.vlm")"
done
