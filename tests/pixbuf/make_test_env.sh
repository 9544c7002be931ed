#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Builds the scratch environment the loader tests run in: a gdk-pixbuf
# loaders cache that names only the built module, and what the desktop
# tests share (tests/support/make_desktop_env.sh: a MIME database that knows
# image/x-vellum, anim-alpha.vlm).
# Usage: make_test_env.sh OUTDIR QUERY_LOADERS MODULE MIME_XML VELLUM STREAMS_DIR
set -eu
out=$1 query_loaders=$2 module=$3 xml=$4 vellum=$5 streams=$6
rm -rf "$out"
mkdir -p "$out/home"
"$query_loaders" "$module" >"$out/loaders.cache"
grep -q '"vellum"' "$out/loaders.cache"
"$(dirname "$0")/../support/make_desktop_env.sh" "$out" "$xml" "$vellum" "$streams"
