#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# The shared library's dynamic symbol table exports exactly the public
# names: the nine decoding functions and the four codec factories.
set -eu
lib="$1"
expected="create
createX
release
releaseX
vellumCanDecode
vellumDecCreate
vellumDecDestroy
vellumDecGetVersion
vellumDecodeImage
vellumGetAdditionalInfo
vellumGetColorMap
vellumGetDelayTime
vellumParseHeader"
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' | sed 's/@.*//' | LC_ALL=C sort -u)
if [ "$actual" != "$(printf '%s\n' "$expected" | LC_ALL=C sort)" ]; then
  echo "exported symbols differ from the public list:"
  printf '%s\n' "$expected" | LC_ALL=C sort > /tmp/vellum_expected.$$
  printf '%s\n' "$actual" | diff /tmp/vellum_expected.$$ - || true
  rm -f /tmp/vellum_expected.$$
  exit 1
fi
echo "exports: $(printf '%s\n' "$actual" | wc -l) public names"
