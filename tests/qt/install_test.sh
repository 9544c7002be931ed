#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs into a scratch prefix, runs the QT_PLUGIN_PATH line the install
# prints for Qt MAJOR, and runs the plugin's tests with the installed plugin
# (which finds the installed library through its run path alone) and the
# installed tool.
# Usage: install_test.sh BUILD_DIR MAJOR TEST_PROGRAM
set -eu
build_dir=$1 major=$2 program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }
line=$(grep -A1 "^The Qt $major image plugin is in " "$work/install.log" |
  grep '^ *export QT_PLUGIN_PATH=') ||
  { echo "install_test: the install printed no QT_PLUGIN_PATH line for Qt $major" >&2; exit 1; }
unset QT_PLUGIN_PATH
eval "$line"
[ -f "$QT_PLUGIN_PATH/imageformats/libqvellum.so" ] ||
  { echo "install_test: no plugin in $QT_PLUGIN_PATH/imageformats" >&2; exit 1; }
unset LD_LIBRARY_PATH
VELLUM_QT_PLUGINS=$QT_PLUGIN_PATH VELLUM_TOOL=$prefix/bin/vellum "$program"
