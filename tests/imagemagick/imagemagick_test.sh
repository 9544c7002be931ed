#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# ImageMagick 6 reads VELLUM files through the delegate entry of the build
# tree: convert gives the bytes `vellum decode --raw` gives, identify the
# header's size, and a truncated file fails with the tool's reason.
# Usage: imagemagick_test.sh CONVERT IDENTIFY VELLUM SAMPLES CONFIG_DIR
set -eu
convert=$1 identify=$2 vellum=$3 samples=$4
export MAGICK_CONFIGURE_PATH=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for name in photo alpha animation; do
  file=$samples/$name.vlm
  if "$vellum" info --json "$file" | grep -q '"alpha": true'; then
    im=rgba raw=rgba
  else
    im=rgb raw=rgb24
  fi
  "$vellum" decode "$file" --raw "$raw" -o "$tmp/want" >/dev/null
  "$convert" "$file" -depth 8 "$im:$tmp/got"
  cmp "$tmp/want" "$tmp/got" || fail "convert $name.vlm $im: differs from vellum decode --raw $raw"
  # Through a PNG file, as a user converts.
  "$convert" "$file" "$tmp/$name.png"
  "$convert" "$tmp/$name.png" -depth 8 "$im:$tmp/again"
  cmp "$tmp/want" "$tmp/again" || fail "convert $name.vlm $name.png: wrong pixels"
  size=$("$vellum" info --json "$file" | sed -n 's/^ *"\(width\|height\)": \([0-9]*\),/\2/p' | paste -sd x)
  got=$("$identify" -format '%wx%h' "$file")
  [ "$got" = "$size" ] || fail "identify $name.vlm: $got, want $size"
  echo "ok: $name.vlm ($size, $im)"
done

head -c 3000 "$samples/photo.vlm" >"$tmp/cut.vlm"
if "$convert" "$tmp/cut.vlm" "$tmp/cut.png" 2>"$tmp/err"; then
  fail "convert of a truncated file succeeded"
fi
grep -q "ends too early" "$tmp/err" || fail "no reason for the truncated file: $(cat "$tmp/err")"
echo "ok: truncated file refused"
