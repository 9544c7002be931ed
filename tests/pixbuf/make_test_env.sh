#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Builds the scratch environment the loader tests run in: a gdk-pixbuf
# loaders cache that names only the built module, and a shared-mime-info
# database that knows image/x-vellum.
# Usage: make_test_env.sh OUTDIR QUERY_LOADERS MODULE MIME_XML
set -eu
out=$1 query_loaders=$2 module=$3 xml=$4
rm -rf "$out"
mkdir -p "$out/xdg/mime/packages" "$out/home"
"$query_loaders" "$module" >"$out/loaders.cache"
grep -q '"vellum"' "$out/loaders.cache"
cp "$xml" "$out/xdg/mime/packages/"
update-mime-database "$out/xdg/mime" >/dev/null 2>&1
test -f "$out/xdg/mime/mime.cache"
