#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Builds the scratch environment the loader tests run in: a gdk-pixbuf
# loaders cache that names only the built module, a shared-mime-info
# database that knows image/x-vellum, and an animation with an alpha plane
# packed from the tool tests' streams (anim-alpha.vlm: 128x96, 2 frames,
# delays 7 and 3).
# Usage: make_test_env.sh OUTDIR QUERY_LOADERS MODULE MIME_XML VELLUM STREAMS_DIR
set -eu
out=$1 query_loaders=$2 module=$3 xml=$4 vellum=$5 streams=$6
rm -rf "$out"
mkdir -p "$out/xdg/mime/packages" "$out/home"
"$query_loaders" "$module" >"$out/loaders.cache"
grep -q '"vellum"' "$out/loaders.cache"
cp "$xml" "$out/xdg/mime/packages/"
update-mime-database "$out/xdg/mime" >/dev/null 2>&1
test -f "$out/xdg/mime/mime.cache"
"$vellum" pack -o "$out/anim-alpha.vlm" --size 128x96 --animated \
  --frame "$streams/acolour/000.hevc:7" --frame "$streams/acolour/001.hevc:3" \
  --alpha "$streams/ashape/000.hevc" --alpha "$streams/ashape/001.hevc" >/dev/null
