# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Shared steps of the scripts that build a library from its Debian source
# package into a per-target PREFIX (sourced, not run).
#   source_build_init PKG TARGET PREFIX  unpacks the source once into the cache
#       (VELLUM_SOURCE_CACHE, default build/deps/src in the repository) and sets
#       src, version, patches (scripts/PKG-patches/*.patch, in name order),
#       prefix (absolute) and jobs (JOBS, default nproc, at most 8).
#   source_build_current STAMP FILE...  takes the PREFIX lock (held until the
#       script ends) and succeeds when PREFIX/.stamp equals STAMP and every
#       FILE under PREFIX exists.
#   source_build_prepare  copies the source to $work/src with the patches
#       applied and makes $work/build.
#   source_build_done STAMP  removes $work and writes the stamp.
#   patch_stamp  prints one line per patch: its name and hash.
#   source_build_require COMMAND...  fails, naming `make deps`, unless every
#       COMMAND is installed: the build installs nothing itself.

source_build_require() {
  for c in "$@"; do
    if ! command -v "$c" >/dev/null 2>&1; then
      echo "$(basename "$0"): $c is not installed; run \`make deps\` (scripts/install-deps.sh) to install what the build needs" >&2
      exit 1
    fi
  done
}

source_build_init() {
  pkg="$1"
  target="$2"
  prefix="$3"
  scripts=$(cd "$(dirname "$0")" && pwd)
  cache=${VELLUM_SOURCE_CACHE:-$(dirname "$scripts")/build/deps/src}
  jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
  [ "$jobs" -gt 8 ] && jobs=8
  mkdir -p "$prefix"
  prefix=$(cd "$prefix" && pwd)
  work="$prefix.work"
  # Unpacking Debian's source package (dpkg-dev, xz-utils) and patching it.
  source_build_require apt-get dpkg-source xz flock patch
  src=$("$scripts/fetch-debian-source.sh" --offline "$pkg" "$cache")
  version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$src/debian/changelog")
  patches=""
  for p in "$scripts/$pkg-patches"/*.patch; do
    [ -f "$p" ] && patches="$patches $p"
  done
  return 0
}

patch_stamp() {
  for p in $patches; do
    echo "patch $(basename "$p") $(sha256sum < "$p" | cut -d' ' -f1)"
  done
}

source_build_current() {
  stamp="$1"
  shift
  # One build per PREFIX at a time; a second caller waits, then finds the
  # stamp.
  exec 9>"$prefix.lock"
  flock 9
  [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp" ] || return 1
  for f in "$@"; do
    [ -f "$prefix/$f" ] || return 1
  done
  return 0
}

source_build_prepare() {
  echo "$(basename "$0"): building $pkg $version for $target in $prefix" >&2
  rm -rf "$work" "$prefix/.stamp" "$prefix/include" "$prefix/lib"
  mkdir -p "$work/build"
  cp -a "$src" "$work/src"
  for p in $patches; do
    echo "$(basename "$0"): applying $(basename "$p")" >&2
    patch -d "$work/src" -p1 --forward --batch < "$p" >&2
  done
}

source_build_done() {
  rm -rf "$work"
  printf '%s\n' "$1" > "$prefix/.stamp"
  echo "$(basename "$0"): done" >&2
}
