#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Unpacks Debian's source package PKG (with Debian's patches applied) into
# DIR/PKG-VERSION, once: when DIR already holds an unpacked PKG-*, that tree is
# kept and its path printed. When apt knows no source entries, a deb-src entry
# is added for each mirror the machine already uses (a separate file beside
# the machine's own lists, written once).
# With --offline (how the build calls it) nothing is fetched and apt is left
# alone: a tree that is not unpacked yet is reported, naming `make deps`,
# which fetches it.
# Usage: scripts/fetch-debian-source.sh [--offline] PKG DIR    prints the unpacked tree
set -eu

offline=no
if [ "${1:-}" = --offline ]; then
  offline=yes
  shift
fi
pkg="$1"
dir="$2"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# Several build trees may ask at once; one of them fetches.
exec 9>"$dir/.$pkg.lock"
flock 9

found() {
  for d in "$dir/$pkg"-*/; do
    if [ -f "$d/debian/changelog" ] && [ -f "$d/.unpacked" ]; then
      printf '%s\n' "${d%/}"
      return 0
    fi
  done
  return 1
}

if found; then
  exit 0
fi
if [ "$offline" = yes ]; then
  echo "fetch-debian-source.sh: Debian's $pkg source is not unpacked in $dir;" \
    "run \`make deps\` (or scripts/fetch-debian-source.sh $pkg $dir) to fetch it" >&2
  exit 1
fi

# Runs a command as root (through sudo when not root already).
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "fetch-debian-source.sh: $pkg's source package is needed; run as root, or add" >&2
    echo "  deb-src entries to apt's lists, run apt-get update and try again" >&2
    exit 1
  fi
}

# Source entries: the deb822 lists use "Types: ... deb-src", the one-line
# lists "deb-src ...".
has_src() {
  grep -qsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}

if ! has_src; then
  entries=""
  # Every enabled binary entry of the Debian lists becomes a source entry with
  # the same mirror, suites and components.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    entries="$entries$(awk '
      function flush() {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && uris != "" && uris ~ /debian/) {
          printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, suites, comps
          if (signed != "") printf "Signed-By: %s\n", signed
          printf "\n"
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = $1; sub(/:$/, "", key); val = $0; sub(/^[^:]*:[ \t]*/, "", val) }
      key == "Types" { types = val }
      key == "URIs" { uris = val }
      key == "Suites" { suites = val }
      key == "Components" { comps = val }
      key == "Signed-By" { signed = val }
      key == "Enabled" { enabled = val }
      END { flush() }' "$f")
"
  done
  lines=""
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    lines="$lines$(sed -n -E 's/^[[:space:]]*deb([[:space:]]+.*debian.*)$/deb-src\1/p' "$f")
"
  done
  if [ -z "$(printf '%s%s' "$entries" "$lines" | tr -d '[:space:]')" ]; then
    echo "fetch-debian-source.sh: no Debian mirror in the apt lists to take $pkg's source from" >&2
    exit 1
  fi
  note="# Source entries for the machine's own mirrors, added by vellumDecoder's build."
  if [ -n "$(printf '%s' "$entries" | tr -d '[:space:]')" ]; then
    echo "fetch-debian-source.sh: adding /etc/apt/sources.list.d/vellum-deb-src.sources" >&2
    printf '%s\n%s' "$note" "$entries" | as_root tee /etc/apt/sources.list.d/vellum-deb-src.sources >/dev/null
  fi
  if [ -n "$(printf '%s' "$lines" | tr -d '[:space:]')" ]; then
    echo "fetch-debian-source.sh: adding /etc/apt/sources.list.d/vellum-deb-src.list" >&2
    printf '%s\n%s' "$note" "$lines" | as_root tee /etc/apt/sources.list.d/vellum-deb-src.list >/dev/null
  fi
  as_root apt-get update -q >&2
elif ! apt-cache showsrc "$pkg" 2>/dev/null | grep -q '^Package:'; then
  as_root apt-get update -q >&2
fi

scratch="$dir/.fetch-$pkg"
rm -rf "$scratch"
mkdir -p "$scratch"
(cd "$scratch" && apt-get source -q "$pkg" >&2)
tree=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name "$pkg-*" | head -n 1)
if [ -z "$tree" ]; then
  echo "fetch-debian-source.sh: apt-get source $pkg unpacked nothing" >&2
  exit 1
fi
name=$(basename "$tree")
rm -rf "${dir:?}/$name"
mv "$tree" "$dir/$name"
rm -rf "$scratch"
touch "$dir/$name/.unpacked"
printf '%s\n' "$dir/$name"
