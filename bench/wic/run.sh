#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Runs the WIC thumbnail benchmark of a Windows build tree under wine: packs
# the 1080p test picture into a VELLUM file with the Linux tree's vellum tool,
# registers the tree's codec in a wine prefix of its own, times a 256x144
# thumbnail three ways and unregisters the codec.
# Usage: bench/wic/run.sh WINDOWS_TREE LINUX_TREE [ROUNDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tree=$1 linux=$2 rounds=${3:-10}
prefix="$tree/wineprefix-bench"
run() { "$tree/wine-run.sh" "$prefix" "$@"; }
file="$tree/bench/wic/photo-1920x1080.vlm"
"$linux/tools/vellum" pack -o "$file" --size 1920x1080 \
  --frame "$here/../../tests/fixtures/photo_420_1920x1080.hevc" >/dev/null
dll=$(run winepath -w "$tree/src/api/vellumWic.dll" | tr -d '\r')
run regsvr32 /s "$dll"
trap 'run regsvr32 /u /s "$dll"' EXIT
run "$tree/src/api/wic_scale_bench.exe" "$file" 256 144 "$rounds"
