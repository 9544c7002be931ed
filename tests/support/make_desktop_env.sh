#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Builds what the desktop pieces' tests share in OUTDIR: a shared-mime-info
# database that knows image/x-vellum (OUTDIR/xdg, for XDG_DATA_DIRS), and an
# animation with an alpha plane packed from the tool tests' streams
# (OUTDIR/anim-alpha.vlm: 128x96, 2 frames, delays 7 and 3).
# Usage: make_desktop_env.sh OUTDIR MIME_XML VELLUM STREAMS_DIR
set -eu
out=$1 xml=$2 vellum=$3 streams=$4
mkdir -p "$out/xdg/mime/packages"
cp "$xml" "$out/xdg/mime/packages/"
update-mime-database "$out/xdg/mime" >/dev/null 2>&1
test -f "$out/xdg/mime/mime.cache"
"$vellum" pack -o "$out/anim-alpha.vlm" --size 128x96 --animated \
  --frame "$streams/acolour/000.hevc:7" --frame "$streams/acolour/001.hevc:3" \
  --alpha "$streams/ashape/000.hevc" --alpha "$streams/ashape/001.hevc" >/dev/null
