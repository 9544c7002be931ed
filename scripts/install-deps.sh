#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs the Debian packages of the named groups, only those missing, so
# running it again does nothing. Each group is a list in
# scripts/deps/GROUP.list, one package a line, '#' starting a comment;
# NAME:ARCH names a package of another architecture (added to dpkg when
# missing).
# A failure leaves the machine's packages as they were: everything is
# downloaded before anything is installed, an architecture added for the
# run is removed again, and packages an install left behind half-way are
# purged.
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

. "$here/lib/old-apt-lists.sh"
remove_old_apt_lists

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

# The packages present in any state but not-installed and config-files
# (an interrupted install leaves some unpacked or half-configured).
installed() {
  dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' |
    awk 'substr($1, 2, 1) !~ /[nc]/ { print $2 }' | sort
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
installed > "$work/before"
added_archs=""
fail() {
  new=$(installed | comm -13 "$work/before" -)
  if [ -n "$new" ]; then
    echo "install-deps.sh: removing what the failed install left:" $new >&2
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -q $new >&2 || true
  fi
  for arch in $added_archs; do
    $SUDO dpkg --remove-architecture "$arch" || true
  done
  echo "install-deps.sh: $1; the machine's packages are as they were" >&2
  exit 1
}

# Packages named NAME:ARCH for a foreign architecture need dpkg to know the
# architecture before apt can see them.
for arch in $(printf '%s\n' $missing | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
  if [ "$arch" != "$(dpkg --print-architecture)" ] &&
     ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "adding the $arch architecture"
    $SUDO dpkg --add-architecture "$arch"
    added_archs="$added_archs $arch"
  fi
done
echo "installing:$missing"
$SUDO apt-get update -q || fail "apt-get update failed"
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
  --download-only $missing || fail "the packages could not be downloaded"
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing ||
  fail "apt-get install failed"
