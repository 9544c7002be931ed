#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# How the shared library takes libavcodec. lean: linked in statically, so
# neither libavcodec nor libavutil is NEEDED and no FFmpeg name is left for
# the dynamic linker to resolve; system: both are NEEDED.
# Usage: libavcodec_link_test.sh LIB lean|system
set -eu
lib="$1"
mode="$2"
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
av_needed=$(printf '%s\n' "$needed" | grep -E '^libav(codec|util)\.' || true)
av_symbols=$(nm -D "$lib" | awk '{print $NF}' | grep -E '^(av_|avcodec_|avpriv_|ff_|swri_)' || true)
case "$mode" in
  lean)
    if [ -n "$av_needed" ] || [ -n "$av_symbols" ]; then
      echo "the lean build still depends on the shared libavcodec:"
      printf '%s\n' $av_needed $av_symbols | head -n 20
      exit 1
    fi ;;
  system)
    if [ "$(printf '%s\n' "$av_needed" | grep -c .)" -ne 2 ]; then
      echo "the system build should need libavcodec and libavutil; NEEDED is:"
      printf '%s\n' "$needed"
      exit 1
    fi ;;
  *)
    echo "usage: $0 LIB lean|system" >&2
    exit 64 ;;
esac
echo "NEEDED: $(printf '%s\n' "$needed" | tr '\n' ' ')"
