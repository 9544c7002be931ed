#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Builds the seed corpora of the fuzzers from tests/fixtures/*.hevc and samples/*.vlm,
# each seed being a file with the harness's option bytes in front (see the harness sources).
# Usage: fuzz/make-corpus.sh OUTDIR
#   (creates OUTDIR/codec, OUTDIR/decode_image, OUTDIR/container, OUTDIR/pixbuf_loader,
#   OUTDIR/call_sequence, OUTDIR/qt_image)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: make-corpus.sh OUTDIR}
mkdir -p "$out/codec" "$out/decode_image" "$out/container" "$out/pixbuf_loader" "$out/call_sequence" \
  "$out/qt_image"

# bytes V...: writes each value (0-255) as one byte.
bytes() {
  for v in "$@"; do printf "\\$(printf %03o "$v")"; done
}

# le16 V: a 16-bit value, little-endian.
le16() {
  bytes $(($1 & 255)) $(($1 >> 8))
}

for f in "$here"/tests/fixtures/*.hevc; do
  name=$(basename "$f" .hevc)
  # The 4K photo takes long to decode and adds nothing the 1080p one lacks.
  case $name in photo_420_3840x2160) continue ;; esac
  # H265Dec cut at every start code, with the header zone; H265Dec in one piece, fixed size
  # 128x48 and loop filters off; CH265Dec cut at every start code, with the header zone.
  { bytes 2 255 123; cat "$f"; } >"$out/codec/$name-h265"
  { bytes 12 0 123; cat "$f"; } >"$out/codec/$name-fixed"
  { bytes 3 255 0; cat "$f"; } >"$out/codec/$name-x"

  # Wrapped into a container: size from the name, 4:4:4 and alpha flags from the name.
  size=$(echo "$name" | sed -n 's/.*_\([0-9]*x[0-9]*\)$/\1/p')
  [ -n "$size" ] || continue
  w=${size%x*}
  h=${size#*x}
  flags=1
  case $name in *444*) flags=$((flags | 128)) ;; esac
  case $name in alpha*) flags=$((flags | 32)) ;; esac
  case $name in anim*|ponly*|reorder_8f*) flags=$((flags | 64)) ;; esac
  # RGBA at the image size; RGB24 scaled down with the portable routines.
  { bytes 35 0 0 0 0; le16 $flags; le16 "$w"; le16 "$h"; cat "$f"; } \
    >"$out/decode_image/$name-rgba"
  { bytes 41 0 200 100 1; le16 $flags; le16 "$w"; le16 "$h"; cat "$f"; } \
    >"$out/decode_image/$name-small"
  # Planar and premultiplied from a header 6 pixels smaller than the pictures: the top-left
  # part of each plane, row by row.
  { bytes 32 0 0 0 0; le16 $flags; le16 $((w - 6)); le16 $((h - 6)); cat "$f"; } \
    >"$out/decode_image/$name-planar-crop"
  { bytes 37 0 0 0 0; le16 $((flags | 32)); le16 $((w - 6)); le16 $((h - 6)); cat "$f"; } \
    >"$out/decode_image/$name-premultiplied-crop"
  # RGB planes: 4:4:4 pictures packed as they are, 4:2:0 ones refused.
  { bytes 36 0 0 0 0; le16 $((flags | 256)); le16 "$w"; le16 "$h"; cat "$f"; } \
    >"$out/decode_image/$name-rgbplanes"
  # Call sequences: decodes out of order, walks, the buffer growing, a re-created handle; as
  # an animation, and as an animation whose frames pair one access unit with the next as its
  # alpha plane.
  program="24 1 0 0 4 2 5 1 6 255 96 2 7 255 24 1 24 17 40 0 5 3 8 3"
  { le16 $((flags | 64)); le16 "$w"; le16 "$h"; bytes $program; cat "$f"; } \
    >"$out/call_sequence/$name-animation"
  { le16 $((flags | 96)); le16 "$w"; le16 "$h"; bytes $program; cat "$f"; } \
    >"$out/call_sequence/$name-alpha"
done

for f in "$here"/samples/*.vlm; do
  name=$(basename "$f" .vlm)
  # Planar, RGBA, premultiplied, a replay (frame 3, then frame 1 from a prefix, premultiplied)
  # and BGR24 scaled up.
  { bytes 0 0 0 0 0; cat "$f"; } >"$out/decode_image/$name-planar"
  { bytes 3 0 0 0 0; cat "$f"; } >"$out/decode_image/$name-rgba"
  { bytes 5 0 0 0 0; cat "$f"; } >"$out/decode_image/$name-premultiplied"
  { bytes 197 19 7 3 0; cat "$f"; } >"$out/decode_image/$name-replay"
  { bytes 18 0 30 40 1; cat "$f"; } >"$out/decode_image/$name-larger"
  # The info tags the samples carry (0x0100 photo, 0x0200 animation) and one that is absent.
  { le16 256; bytes 0 64; cat "$f"; } >"$out/container/$name-0100"
  { le16 512; bytes 11 128; cat "$f"; } >"$out/container/$name-0200"
  { le16 4660; bytes 255 0; cat "$f"; } >"$out/container/$name-absent"
  # The loader: 1-byte chunks at the image size, chunks up to 1 KiB scaled down, up to 64
  # bytes scaled up.
  { bytes 0 0 0 1; cat "$f"; } >"$out/pixbuf_loader/$name-bytes"
  { bytes 253 40 30 133; cat "$f"; } >"$out/pixbuf_loader/$name-small"
  { bytes 254 9 5 7; cat "$f"; } >"$out/pixbuf_loader/$name-larger"
  # The Qt handler: eight frames from a buffer at the image size, three scaled down from a
  # pipe of 9-byte reads, two scaled up.
  { bytes 56 0; cat "$f"; } >"$out/qt_image/$name-buffer"
  { bytes 21 40; cat "$f"; } >"$out/qt_image/$name-pipe-small"
  { bytes 10 9; cat "$f"; } >"$out/qt_image/$name-larger"
done

# Call sequences over the sample animation as it is stored: its container bytes ride along in
# the access units (libavcodec ignores what follows a slice's end). Once intact, and once with
# frame 2's NAL header changed from 02 01 to 03 01 (nuh_layer_id 32: libavcodec drops the
# slice, so frames 3 to 11 lose their reference).
seed="$out/call_sequence/animation-sample"
{ le16 65; le16 160; le16 120; bytes $program; cat "$here/samples/animation.vlm"; } >"$seed"
cp "$seed" "$seed-layer32"
# Six header bytes and the 24 program bytes, then the file's byte 2226.
bytes 3 | dd of="$seed-layer32" bs=1 seek=$((6 + 24 + 2226)) conv=notrunc 2>/dev/null

# The encoder's inputs: small pictures of each kind made by ffmpeg (with
# EXIF, XMP and an interlaced PNG where exiftool and ffmpeg allow), when
# ffmpeg is installed.
mkdir -p "$out/encode_inputs"
if command -v ffmpeg >/dev/null 2>&1; then
  e="$out/encode_inputs"
  ff="ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=24x16"
  $ff -frames:v 1 "$e/rgb.png"
  $ff -frames:v 1 -vf format=rgba "$e/rgba.png"
  $ff -frames:v 1 -vf format=pal8 "$e/palette.png"
  $ff -frames:v 1 -pred mixed -vf format=gray16be "$e/grey16.png"
  $ff -frames:v 1 "$e/photo.jpg"
  $ff -frames:v 1 -vf format=gray "$e/grey.jpg"
  $ff -frames:v 3 "$e/anim.gif"
  $ff -frames:v 2 -pix_fmt yuv420p "$e/clip.y4m"
  $ff -frames:v 2 -pix_fmt yuv444p "$e/clip444.y4m"
  if command -v exiftool >/dev/null 2>&1; then
    exiftool -q -overwrite_original -n -Orientation=6 -XMP-dc:Title=Seed "$e/photo.jpg" "$e/rgb.png"
    exiftool -q -overwrite_original -XMP-dc:Title=Seed "$e/anim.gif"
  fi
fi
