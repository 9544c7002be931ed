#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# A DLL exports exactly the names of a list, undecorated, and imports only
# system DLLs (and the DLLs named after the list).
# Usage: dll_exports_test.sh OBJDUMP DLL [NAMES [DLL...]]
#   NAMES: the list, one name a line (default: vellumDecoder.dll's public names)
set -eu
objdump=$1
dll=$2
names=${3:-$(dirname "$0")/../api/exported_names.txt}
shift 2
[ $# -gt 0 ] && shift
allowed=$(printf '%s\n' "$@" | tr 'A-Z' 'a-z')
expected=$(LC_ALL=C sort "$names")
dump=$("$objdump" -p "$dll")
# The name table lines read "[   n] name".
actual=$(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | LC_ALL=C sort)
status=0
if [ "$actual" != "$expected" ]; then
  echo "exports differ from the public list (< expected, > actual):"
  printf '%s\n' "$expected" > "$dll.expected-exports"
  printf '%s\n' "$actual" | diff "$dll.expected-exports" - || true
  rm -f "$dll.expected-exports"
  status=1
fi
imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | LC_ALL=C sort)
for name in $imports; do
  if printf '%s\n' "$allowed" | grep -qx "$name"; then continue; fi
  case "$name" in
    kernel32.dll | advapi32.dll | oleaut32.dll | msvcrt.dll | bcrypt.dll | user32.dll | ole32.dll | \
      shell32.dll) ;;
    *)
      echo "imports a DLL that Windows does not provide: $name"
      status=1 ;;
  esac
done
[ "$status" -eq 0 ] && echo "exports: $(printf '%s\n' "$actual" | wc -l) names; imports:" $imports
exit "$status"
