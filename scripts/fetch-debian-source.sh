#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Unpacks Debian's source package PKG (with Debian's patches applied) into
# DIR/PKG-VERSION, once: when DIR already holds an unpacked PKG-*, that tree is
# kept and its path printed.
# The source is fetched with apt, but with lists, state and cache of the
# project's own (DIR/.apt): a deb-src entry for each Debian mirror the
# machine's apt lists name, signed by the machine's Debian keyring (or the
# keyring that mirror's entry names). Of /etc/apt only those lists and apt's
# configuration are read, nothing is written there, and no root is needed.
# With --offline (how the build calls it) nothing is fetched: a tree that is
# not unpacked yet is reported, naming `make deps`, which fetches it.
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
here=$(cd "$(dirname "$0")" && pwd)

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

. "$here/lib/old-apt-lists.sh"
remove_old_apt_lists

apt="$dir/.apt"
mkdir -p "$apt/sources.list.d" "$apt/state/lists/partial" "$apt/cache/archives/partial"
: > "$apt/sources.list"
"$here/lib/deb-src-entries.sh" > "$apt/sources.list.d/debian-src.list.new"
if ! grep -q '^deb-src ' "$apt/sources.list.d/debian-src.list.new"; then
  echo "fetch-debian-source.sh: no Debian mirror in the machine's apt lists to take $pkg's source from" >&2
  exit 1
fi
mv "$apt/sources.list.d/debian-src.list.new" "$apt/sources.list.d/debian-src.list"

# apt with the project's own lists, state and cache; the machine's apt.conf
# (proxies, index options) still holds. As root, apt's download sandbox user
# could not reach a build tree under a private home, so it is not used.
project_apt() {
  command=$1
  shift
  "$command" -q -o Dir::Etc::SourceList="$apt/sources.list" \
    -o Dir::Etc::SourceParts="$apt/sources.list.d" -o Dir::State="$apt/state" \
    -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)" "$@"
}
# The lists are refreshed when the entries changed or the source is unknown.
if ! cmp -s "$apt/sources.list.d/debian-src.list" "$apt/entries.fetched" ||
   ! project_apt apt-cache showsrc "$pkg" 2>/dev/null | grep -q '^Package:'; then
  # apt uses no list whose signature does not verify; a mirror that fails
  # (another vendor's repository under a .../debian path, without Debian's
  # signature) is only warned about, and apt-get source takes the others.
  project_apt apt-get update >&2
  cp "$apt/sources.list.d/debian-src.list" "$apt/entries.fetched"
fi

scratch="$dir/.fetch-$pkg"
rm -rf "$scratch"
mkdir -p "$scratch"
(cd "$scratch" && project_apt apt-get source "$pkg" >&2)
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
