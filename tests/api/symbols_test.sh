#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# The shared library's dynamic symbol table exports exactly the public
# names (tests/api/exported_names.txt): the nine decoding functions and the
# four codec factories; or, with NAMES, the names listed there.
# Usage: symbols_test.sh LIBRARY [NAMES]
set -eu
lib="$1"
names=${2:-"$(dirname "$0")/exported_names.txt"}
expected=$(LC_ALL=C sort "$names")
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' | sed 's/@.*//' | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ from the public list:"
  printf '%s\n' "$expected" > /tmp/vellum_expected.$$
  printf '%s\n' "$actual" | diff /tmp/vellum_expected.$$ - || true
  rm -f /tmp/vellum_expected.$$
  exit 1
fi
echo "exports: $(printf '%s\n' "$actual" | wc -l) public names"
