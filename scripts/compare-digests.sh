#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Compares digest lists written by vellum_decode_digests: every list must
# equal the first, line for line.
# Usage: scripts/compare-digests.sh REFERENCE LIST...
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 REFERENCE LIST..." >&2
  exit 64
fi
ref="$1"
shift
status=0
lines=$(wc -l < "$ref")
if [ "$lines" -eq 0 ]; then
  echo "$ref: no digests" >&2
  exit 1
fi
for list in "$@"; do
  if cmp -s "$ref" "$list"; then
    echo "$list: the same $lines decodes as $ref"
  else
    echo "$list differs from $ref:"
    diff "$ref" "$list" | head -n 20
    status=1
  fi
done
exit $status
