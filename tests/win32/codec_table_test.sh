#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Runs the C host of the codec tables under wine and compares the pictures it
# received with ffmpeg's decode of the same streams (MD5s in the fixtures).
# Usage: codec_table_test.sh WINE_RUN WINEPREFIX HOST FIXTURES WORKDIR
set -eu
wine_run=$1 prefix=$2 host=$3 fixtures=$4 work=$5
stream=anim_ponly_5f_64x48.hevc
still=still_420_102x76.hevc
rm -f "$work/vcodec.yuv" "$work/xvcodec.yuv"
"$wine_run" "$prefix" "$host" "$fixtures/$stream" "$fixtures/$still" "$work/vcodec.yuv" \
  "$work/xvcodec.yuv"
status=0
check() {
  want=$(awk -v f="$1" '$2 == f {print $1}' "$fixtures/ffmpeg-decoded.md5")
  got=$(md5sum < "$2" | cut -d' ' -f1)
  if [ -z "$want" ] || [ "$want" != "$got" ]; then
    echo "$1: pictures differ from ffmpeg's decode (md5 $got, ffmpeg $want)"
    status=1
  else
    echo "$1: pictures match ffmpeg's decode"
  fi
}
check "$stream" "$work/vcodec.yuv"
check "$still" "$work/xvcodec.yuv"
exit "$status"
