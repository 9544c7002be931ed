#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs the Debian packages of the named groups, only those missing, so
# running it again is cheap. Each group is a list in scripts/deps/GROUP.list,
# one package a line, '#' starting a comment; NAME:ARCH names a package of
# another architecture (added to dpkg when missing).
# Usage: scripts/install-deps.sh [GROUP...]   (default: build test)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
groups=${*:-build test}

packages=""
for g in $groups; do
  list="$here/deps/$g.list"
  if [ ! -f "$list" ]; then
    echo "install-deps.sh: no package group '$g' (no $list)" >&2
    exit 2
  fi
  packages="$packages $(sed -e 's/#.*//' "$list" | tr -s ' \n' ' ')"
done

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "install-deps.sh: these Debian packages are missing:$missing" >&2
    echo "install-deps.sh: run this script as root, or install them with" >&2
    echo "  apt-get install$missing" >&2
    exit 1
  fi
fi
# Packages named NAME:ARCH for a foreign architecture need dpkg to know the
# architecture before apt can see them.
for arch in $(printf '%s\n' $missing | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
  if [ "$arch" != "$(dpkg --print-architecture)" ] &&
     ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "adding the $arch architecture"
    $SUDO dpkg --add-architecture "$arch"
  fi
done
echo "installing:$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
