#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Runs a Windows program under wine in the wine prefix PREFIX, which is
# created on first use (wineboot -i, a few seconds). The program's exit status
# is passed on. Tests that run at the same time share the prefix.
# Usage: tests/win32/wine-run.sh PREFIX PROGRAM [ARG...]
# Environment: VELLUM_WINEARCH, the prefix's kind: win32 (the default) or
#   win64 (which runs 64-bit and 32-bit programs).
set -eu
prefix=$1
shift
case "$prefix" in
  /*) ;;
  *) prefix=$(pwd)/$prefix ;;
esac
export WINEARCH="${VELLUM_WINEARCH:-win32}" WINEDEBUG=-all WINEPREFIX="$prefix"
# No installer dialogs for the .NET and HTML engines.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.vellum-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.vellum-ready" ]; then
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1
    touch "$prefix/.vellum-ready"
  fi
  exec 9>&-
fi
exec wine "$@"
