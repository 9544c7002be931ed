#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# The front door on a fresh machine: in a minimal Debian 12 root made by
# scripts/fresh-root.sh from this machine's apt sources (a clone of the
# committed HEAD), runs `make demo`, builds the Debian packages, checks them
# with lintian, installs them with apt, uses them as a user would (the
# installed tool's and Pillow's decodes and gdk-pixbuf-thumbnailer's
# thumbnails against the demo's build tree, Pillow's save and the tool's
# encode read back), purges them and checks that the
# root's file list is as before the install. Prints each step's time and the
# download size; the root and its mounts are removed however it ends.
# Needs root. Usage: scripts/check-fresh-root.sh [WORK_DIR]
#   WORK_DIR (default build/fresh-root): the root and the steps' logs.
# FRESH_ROOT_CPUS and JOBS are passed to fresh-root.sh (default: two
# processors).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh-root.sh: needs root (debootstrap, chroot, mount, apt in the root); not run" >&2
  exit 1
fi
work=$(realpath -m "${1:-$here/build/fresh-root}")
root="$work/root"
logs="$work/logs"
fresh="$here/scripts/fresh-root.sh"
in_root="scripts/lib/fresh-root-packages.sh"

mkdir -p "$work"
rm -rf "$logs"
mkdir -p "$logs"
if [ -e "$root" ]; then
  "$fresh" destroy "$root"  # left by a run that was killed
fi
cleanup() {
  "$fresh" destroy "$root" || echo "check-fresh-root.sh: could not remove $root" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM

total_start=$(date +%s)
# step NAME CMD...: runs CMD with its output in logs/NAME.log and prints its
# time; on failure prints the log's end and stops.
step() {
  name=$1
  shift
  start=$(date +%s)
  if "$@" >"$logs/$name.log" 2>&1; then
    echo "check-fresh-root: $name: $(($(date +%s) - start)) s"
  else
    tail -n 60 "$logs/$name.log" >&2
    echo "check-fresh-root: $name failed after $(($(date +%s) - start)) s (log: $logs/$name.log)" >&2
    exit 1
  fi
}
in_root() {
  "$fresh" run "$root" "$@"
}

step create "$fresh" create "$root"
step base-list in_root "$in_root" base-list
# The README's first step on a minimal system, then its first command.
step install-make in_root sh -c 'apt-get update && apt-get install -y make'
step make-demo in_root make demo
step build-deps in_root "$in_root" build-deps
step build-packages in_root "$in_root" build
step lintian in_root "$in_root" lintian
grep -E '^[EWIPXO]: ' "$logs/lintian.log" || echo "lintian: no tags"
step files-before in_root "$in_root" files /root/packages/files-before.txt
step install in_root "$in_root" install
step use in_root "$in_root" use
sed -n '/^vellum:\|^gdk-pixbuf-thumbnailer:\|^Pillow\|^host:/p' "$logs/use.log"
step purge in_root "$in_root" purge
step files-after in_root "$in_root" files /root/packages/files-after.txt
step left in_root "$in_root" left /root/packages/files-before.txt /root/packages/files-after.txt
tail -n 1 "$logs/left.log"
# The logs of the steps that ran apt-get, where the root sees them.
cp "$logs/install-make.log" "$logs/make-demo.log" "$logs/build-deps.log" "$logs/lintian.log" "$logs/install.log" "$root/root/packages/"
in_root "$in_root" downloads /root/packages/install-make.log /root/packages/make-demo.log /root/packages/build-deps.log \
  /root/packages/lintian.log /root/packages/install.log
step destroy "$fresh" destroy "$root"
trap - EXIT
echo "check-fresh-root: passed in $(($(date +%s) - total_start)) s"
