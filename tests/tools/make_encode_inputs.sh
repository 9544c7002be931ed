#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Makes the input files of the tool's encode round-trip tests in OUT_DIR,
# with ffmpeg's reading of each as the reference where the tests need one:
#   photo.jpg       320x240 colour gradients as a JPEG           photo.rgb (RGB24)
#   synthetic.png   201x151 test pattern, RGB (odd size)
#   alpha.png       201x151 gradients under a soft-edged disc, RGBA
#   anim.gif        160x120, 6 frames, undithered palette, delays
#                   10 x 5 then 50 (1/100 s)                     anim.rgb, anim.delays
#   clip.y4m        97x65 4:2:0, 3 frames at 10 fps
#   clip444.y4m     97x65 4:4:4, 2 frames
# Usage: make_encode_inputs.sh OUT_DIR
set -eu
out=$1
rm -rf "$out"
mkdir -p "$out"
ff="ffmpeg -hide_banner -loglevel error -y"

$ff -f lavfi -i "gradients=size=320x240:seed=5" -frames:v 1 -q:v 2 "$out/photo.jpg"
$ff -i "$out/photo.jpg" -f rawvideo -pix_fmt rgb24 "$out/photo.rgb"

$ff -f lavfi -i "testsrc2=size=202x152:rate=10" -frames:v 1 -vf scale=201:151 -pix_fmt rgb24 \
  "$out/synthetic.png"
$ff -f lavfi -i "gradients=size=201x151:seed=3" -frames:v 1 \
  -vf "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*clip((60-hypot(X-100,Y-75))/12+0.5,0,1)'" \
  "$out/alpha.png"

$ff -f lavfi -i "testsrc2=size=160x120:rate=10:duration=0.6" \
  -vf "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" -final_delay 50 "$out/anim.gif"
$ff -i "$out/anim.gif" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 "$out/anim.rgb"
ffprobe -v error -show_entries packet=duration -of csv=p=0 "$out/anim.gif" >"$out/anim.delays"

$ff -f lavfi -i "testsrc2=size=98x66:rate=10" -frames:v 3 -vf scale=97:65 -pix_fmt yuv420p \
  "$out/clip.y4m"
$ff -f lavfi -i "mandelbrot=size=98x66:rate=10" -frames:v 2 -vf scale=97:65 -pix_fmt yuv444p \
  "$out/clip444.y4m"
