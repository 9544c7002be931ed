#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Makes the HEVC streams of the tool's pack round-trip tests in OUT_DIR, with
# ffmpeg's decode of each as the reference the tests compare against:
#   still.hevc            202x152 4:2:0 intra (packed as 201x151)   still.yuv
#   anim/NNN.hevc         128x96 4:2:0, 5 frames, P pictures only   anim.yuv
#   acolour/NNN.hevc      128x96 colour, 2 intra frames with headers acolour.yuv
#   ashape/NNN.hevc       128x96 grey alpha shapes, the same way     ashape.yuv
#   c444.hevc             97x65 4:4:4 intra                          c444.yuv
#   rgb.hevc              96x64 4:4:4 intra whose planes hold R, G, B rgb.yuv
#   bframes/NNN.hevc      128x96 4:2:0 with B-frames (to be refused)
# Usage: make_test_streams.sh OUT_DIR
set -eu
out=$1
rm -rf "$out"
mkdir -p "$out"

x265_opts="--log-level error --no-progress --no-info --preset ultrafast --pools 1 --frame-threads 1"

# y4m SOURCE FRAMES PIX_FMT: renders a lavfi source as a y4m stream on stdout.
y4m() {
  ffmpeg -hide_banner -loglevel error -f lavfi -i "$1" -frames:v "$2" -pix_fmt "$3" \
    -f yuv4mpegpipe -
}
# ref STREAM PIX_FMT: ffmpeg's decode of STREAM as raw planes next to it.
ref() {
  ffmpeg -hide_banner -loglevel error -i "$1" -f rawvideo -pix_fmt "$2" "${1%.hevc}.yuv"
}
# split STREAM DIR: one file per access unit.
split() {
  mkdir -p "$2"
  ffmpeg -hide_banner -loglevel error -i "$1" -c:v copy -f image2 -start_number 0 "$2/%03d.hevc"
}

y4m "testsrc2=size=202x152:rate=10" 1 yuv420p |
  x265 $x265_opts --input - --y4m --keyint 1 -o "$out/still.hevc"
ref "$out/still.hevc" yuv420p

y4m "testsrc2=size=128x96:rate=10" 5 yuv420p |
  x265 $x265_opts --input - --y4m --bframes 0 -o "$out/anim.hevc"
ref "$out/anim.hevc" yuv420p
split "$out/anim.hevc" "$out/anim"

y4m "mandelbrot=size=128x96:rate=10" 2 yuv420p |
  x265 $x265_opts --input - --y4m --keyint 1 --repeat-headers -o "$out/acolour.hevc"
ref "$out/acolour.hevc" yuv420p
split "$out/acolour.hevc" "$out/acolour"
y4m "color=c=black:size=128x96:rate=10,format=yuv420p,geq=lum='255*clip((30-hypot(X-44-40*N,Y-48))/10+0.5,0,1)':cb=128:cr=128" \
  2 yuv420p | x265 $x265_opts --input - --y4m --keyint 1 --repeat-headers -o "$out/ashape.hevc"
ref "$out/ashape.hevc" yuv420p
split "$out/ashape.hevc" "$out/ashape"

ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=98x66:rate=10" -frames:v 1 \
  -vf scale=97:65 -pix_fmt yuv444p -f yuv4mpegpipe - |
  x265 $x265_opts --input - --y4m --keyint 1 -o "$out/c444.hevc"
ref "$out/c444.hevc" yuv444p

# gbrp stores G, B, R; shuffled to R, G, B and relabelled as 4:4:4 YUV.
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=96x64:rate=10" -frames:v 1 \
  -vf "format=gbrp,shuffleplanes=2:0:1" -pix_fmt gbrp -f rawvideo - |
  ffmpeg -hide_banner -loglevel error -f rawvideo -pix_fmt yuv444p -s 96x64 -i - \
    -f yuv4mpegpipe - |
  x265 $x265_opts --input - --y4m --keyint 1 -o "$out/rgb.hevc"
ref "$out/rgb.hevc" yuv444p

y4m "testsrc2=size=128x96:rate=10" 4 yuv420p |
  x265 $x265_opts --input - --y4m --bframes 3 -o "$out/bframes.hevc"
split "$out/bframes.hevc" "$out/bframes"
