#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs into a scratch prefix, runs the MAGICK_CONFIGURE_PATH line the
# install prints, and runs the delegate test with the installed entry and
# the installed tool.
# Usage: install_test.sh BUILD_DIR CONVERT IDENTIFY SAMPLES
set -eu
build_dir=$1 convert=$2 identify=$3 samples=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }
line=$(grep '^ *export MAGICK_CONFIGURE_PATH=' "$work/install.log") ||
  { echo "install_test: the install printed no MAGICK_CONFIGURE_PATH line" >&2; exit 1; }
unset MAGICK_CONFIGURE_PATH
eval "$line"
"$here/imagemagick_test.sh" "$convert" "$identify" "$prefix/bin/vellum" "$samples" \
  "$MAGICK_CONFIGURE_PATH"
