#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs the build into a scratch prefix and checks what a user gets: the
# tool runs and finds the installed library without LD_LIBRARY_PATH or
# ldconfig, and the man page and bash completion are installed and name every
# option that `vellum COMMAND --help` lists.
# Usage: install_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
vellum="$prefix/bin/vellum"
man="$prefix/share/man/man1/vellum.1"
completion="$prefix/share/bash-completion/completions/vellum"
for f in "$vellum" "$man" "$completion"; do
  [ -e "$f" ] || { echo "install_test.sh: $f was not installed" >&2; exit 1; }
done
env -u LD_LIBRARY_PATH "$vellum" --version
# The library the installed tool loads is the installed one.
lib=$(env -u LD_LIBRARY_PATH ldd "$vellum" | awk '/vellumDecoder/ {print $3}')
case $lib in
  "$prefix"/*) ;;
  *) echo "install_test.sh: the installed tool loads '$lib', not the library in $prefix" >&2; exit 1 ;;
esac
status=0
# The encoder library and its header, when encode was built.
if "$vellum" --version | grep '^encode:' | grep -qv 'not built'; then
  [ -e "$prefix/include/vellum/vellumEncoder.h" ] ||
    { echo "install_test.sh: vellumEncoder.h was not installed" >&2; status=1; }
  ls "$prefix"/lib*/libvellumEncoder.so.1 "$prefix"/lib*/*/libvellumEncoder.so.1 2>/dev/null |
    grep -q . || { echo "install_test.sh: libvellumEncoder.so.1 was not installed" >&2; status=1; }
fi
for command in info decode encode pack; do
  for option in $("$vellum" "$command" --help | grep -o -- '--[a-z0-9-]*' | sort -u); do
    # The man page escapes its hyphens.
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    if ! grep -q -- "$escaped" "$man"; then
      echo "install_test.sh: the man page lacks $command $option" >&2
      status=1
    fi
    if ! grep -q -- "$option" "$completion"; then
      echo "install_test.sh: the completion lacks $command $option" >&2
      status=1
    fi
  done
done
exit $status
