#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs the library into a scratch prefix and builds a host program
# against it twice: once through pkg-config, once through find_package.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR LIBDIR
#   LIBDIR: the build's library directory below the prefix (lib, or
#   lib/x86_64-linux-gnu in a Debian package build).
# CC and CFLAGS name the build's C compiler and flags; VELLUM_TOOLCHAIN_FILE,
# when set, is the build's CMake toolchain file (for the 32-bit x86 build).
set -eu
build_dir="$1"
source_dir="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
libdir="$prefix/$3"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

export PKG_CONFIG_PATH="$libdir/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
flags=$(pkg-config --cflags --libs vellumDecoder)
# shellcheck disable=SC2086
${CC:-cc} ${CFLAGS:-} -std=c99 -Wall -Werror "$source_dir/host.c" $flags \
  -o "$work/host_pkgconfig"
LD_LIBRARY_PATH="$libdir" "$work/host_pkgconfig"

cmake -S "$source_dir" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$prefix" \
  ${VELLUM_TOOLCHAIN_FILE:+-DCMAKE_TOOLCHAIN_FILE="$VELLUM_TOOLCHAIN_FILE"} >/dev/null
cmake --build "$work/cmake-host" >/dev/null
LD_LIBRARY_PATH="$libdir" "$work/cmake-host/host"
