#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# The Debian package steps of scripts/check-fresh-root.sh, run inside the
# fresh root from the repository's clone (where `make demo` has built
# build/demo). Work files go to /root/packages, outside the file lists.
#   fresh-root-packages.sh base-list      the packages debootstrap installed
#   fresh-root-packages.sh build-deps     apt-get build-dep of debian/control
#   fresh-root-packages.sh build          dpkg-buildpackage of a clean copy
#   fresh-root-packages.sh lintian        lintian on the source and binaries
#   fresh-root-packages.sh files FILE     the root's file list into FILE
#   fresh-root-packages.sh install        apt-get install of the packages
#   fresh-root-packages.sh use            use them as a user would
#   fresh-root-packages.sh purge          apt-get purge of the packages
#   fresh-root-packages.sh left BEFORE AFTER  fail on what the purge left
#   fresh-root-packages.sh downloads LOG...   the megabytes downloaded
set -eu

src=$(pwd)
work=/root/packages
version=$(dpkg-parsechangelog -S Version 2>/dev/null || sed -n '1s/.*(\(.*\)).*/\1/p' debian/changelog)
tree="$work/vellumdecoder-$version"
export DEBIAN_FRONTEND=noninteractive

die() {
  echo "fresh-root-packages.sh: $*" >&2
  exit 1
}

# loads_packaged FILE SONAME PACKAGE: fails unless FILE loads SONAME from
# PACKAGE's files.
loads_packaged() {
  lib=$(ldd "$1" | awk -v so="$2" '$1 == so && $2 == "=>" { print $3 }')
  [ -n "$lib" ] && dpkg -S "$(realpath "$lib")" | grep -q "^$3:" ||
    die "$1 does not load $2 from $3 (ldd: ${lib:-none})"
}

# The binary packages built, without their debug symbols.
debs() {
  for f in "$work"/*_"$version"_*.deb; do
    case "$f" in *-dbgsym_*) ;; *) echo "$f" ;; esac
  done
}

names() {
  for f in $(debs); do dpkg-deb -f "$f" Package; done
}

# Every path of the root but the machine's own mounts, the work areas
# (/root, /tmp) and apt's and dpkg's logs and download cache.
file_list() {
  find / -xdev \( -path /root -o -path /tmp -o -path /var/log -o -path /var/cache/apt \
    -o -path /var/cache/debconf -o -path /proc -o -path /sys -o -path /dev \) -prune -o -print |
    LC_ALL=C sort
}

case "${1:-}" in
  base-list)
    mkdir -p "$work"
    dpkg-query -W -f '${Package}:${Architecture}=${Version}\n' >"$work/base-packages.txt"
    ;;
  build-deps)
    apt-get build-dep -y ./
    ;;
  build)
    # A copy without the demo's build tree and the clone's history, as a
    # source package holds it.
    rm -rf "$work/vellumdecoder-"* "$work"/*.deb "$work"/*.changes
    mkdir -p "$tree"
    tar -C "$src" --exclude=./.git --exclude=./build --exclude=./demo -cf - . | tar -C "$tree" -xf -
    cd "$tree"
    DEB_BUILD_OPTIONS="parallel=${JOBS:-2}" dpkg-buildpackage -us -uc
    ls -l "$work"
    ;;
  lintian)
    apt-get install -y --no-install-recommends lintian
    # Errors and warnings fail; the informational, pedantic and
    # experimental tags are shown.
    lintian --info --display-info --display-experimental --pedantic --show-overrides \
      --fail-on error,warning \
      "$work/vellumdecoder_${version}_$(dpkg --print-architecture).changes"
    echo "lintian: no errors or warnings"
    ;;
  files)
    file_list >"$2"
    ;;
  install)
    # shellcheck disable=SC2046
    apt-get install -y $(debs)
    ;;
  use)
    out="$work/use"
    rm -rf "$out"
    mkdir -p "$out/installed" "$out/tree"
    ref_tool="$src/build/demo/tools/vellum"
    [ -x "$ref_tool" ] || die "no build tree tool at $ref_tool (make demo builds it)"
    # The installed tool runs the packaged library.
    loads_packaged /usr/bin/vellum libvellumDecoder.so.40 libvellumdecoder40
    /usr/bin/vellum --version
    # Every frame of every sample, against the build tree's decode (the
    # demo's lean libavcodec build).
    for sample in "$src"/samples/*.vlm; do
      name=$(basename "$sample" .vlm)
      /usr/bin/vellum decode "$sample" --all --raw rgba -o "$out/installed/$name.raw" >/dev/null
      "$ref_tool" decode "$sample" --all --raw rgba -o "$out/tree/$name.raw" >/dev/null
    done
    frames=0
    for ref in "$out"/tree/*.raw; do
      cmp "$ref" "$out/installed/$(basename "$ref")" ||
        die "the installed vellum decodes $(basename "$ref") differently"
      frames=$((frames + 1))
    done
    echo "vellum: $frames frames of $(ls "$src"/samples/*.vlm | wc -l) samples decoded as by the build tree"
    # The thumbnail a file manager asks for, through the system's loaders
    # cache and MIME database (updated by the triggers), against the build
    # tree's scaled decode of the same size.
    grep -q libpixbufloader-vellum.so /usr/lib/*/gdk-pixbuf-2.0/2.10.0/loaders.cache ||
      die "the loaders cache does not list the loader"
    grep -q '^image/x-vellum$' /usr/share/mime/types || die "the MIME database lacks image/x-vellum"
    for name in photo alpha; do
      gdk-pixbuf-thumbnailer -s 128 "$src/samples/$name.vlm" "$out/installed/$name-thumb.png"
      "$ref_tool" decode "$src/samples/$name.vlm" --fit 128 -o "$out/tree/$name-thumb.png" >/dev/null
    done
    # Pillow through python3-vellum: the pixels of the installed module's
    # decode against the build tree's.
    python3 - "$src/samples" "$out" <<'EOF'
import pathlib, sys
from PIL import Image
import vellum, vellum.pillow

samples, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
assert vellum.__file__.startswith("/usr/lib/python3/dist-packages/"), vellum.__file__
for name in ("photo", "alpha"):
    ours = Image.open(out / "installed" / f"{name}-thumb.png")
    ref = Image.open(out / "tree" / f"{name}-thumb.png")
    assert ours.size == ref.size == (128, 96), (name, ours.size, ref.size)
    mode = ref.mode
    assert ours.convert(mode).tobytes() == ref.tobytes(), f"{name}: thumbnail pixels differ"
print("gdk-pixbuf-thumbnailer: photo and alpha thumbnails as the build tree decodes them")
for path in sorted(samples.glob("*.vlm")):
    with Image.open(path) as im:
        assert im.format == "VELLUM", im.format
        for k in range(getattr(im, "n_frames", 1)):
            im.seek(k)
            ref = out / "tree" / f"{path.stem}-{k:03d}.raw"
            assert im.convert("RGBA").tobytes() == ref.read_bytes(), f"{path.name} frame {k}"
print("Pillow: every frame of every sample as the build tree decodes it")
EOF
    # Writing: Pillow's save through python3-vellum, whose extension loads
    # the packaged encoder library and depends on its package, and the
    # installed `vellum encode`, both lossless, of pixels made here; the
    # build tree's decoder and Pillow must give those bytes back.
    loads_packaged "$(python3 -c 'import vellum._vellum as m; print(m.__file__)')" \
      libvellumEncoder.so.1 libvellumencoder1
    dpkg-query -W -f '${Depends}' python3-vellum | grep -q 'libvellumencoder1' ||
      die "python3-vellum does not depend on libvellumencoder1"
    python3 - "$out" "$ref_tool" <<'EOF'
import pathlib, random, subprocess, sys
from PIL import Image
import vellum.pillow  # noqa: F401

out, ref_tool = pathlib.Path(sys.argv[1]), sys.argv[2]
rng = random.Random(18)
for mode, raw in (("RGB", "rgb24"), ("RGBA", "rgba")):
    size = (37, 21)
    pixels = bytes(rng.randrange(256) for _ in range(size[0] * size[1] * len(mode)))
    im = Image.frombytes(mode, size, pixels)
    saved = out / "installed" / f"pillow-{mode}.vlm"
    im.save(saved, lossless=True)  # the format from the .vlm extension
    png = out / f"source-{mode}.png"
    im.save(png)
    encoded = out / "installed" / f"encode-{mode}.vlm"
    subprocess.run(["/usr/bin/vellum", "encode", "--lossless", "--quiet", str(png), "-o", str(encoded)],
                   check=True)
    for path in (saved, encoded):
        decoded = out / "tree" / f"{path.stem}.raw"
        subprocess.run([ref_tool, "decode", str(path), "--raw", raw, "-o", str(decoded)],
                       check=True, stdout=subprocess.DEVNULL)
        assert decoded.read_bytes() == pixels, f"{path.name}: the build tree decodes other bytes"
        with Image.open(path) as back:
            assert back.format == "VELLUM" and back.mode == mode, (path.name, back.format, back.mode)
            assert back.tobytes() == pixels, f"{path.name}: Pillow reads other bytes"
print("Pillow and vellum encode: lossless RGB and RGBA files give the pixels back")
EOF
    # The development package, as a host program's build uses it.
    cc "$src/tests/api/host/host.c" $(pkg-config --cflags --libs vellumDecoder) -o "$out/host"
    "$out/host"
    cmake -S "$src/tests/api/host" -B "$out/host-cmake" >/dev/null
    cmake --build "$out/host-cmake" >/dev/null
    "$out/host-cmake/host"
    ;;
  purge)
    # shellcheck disable=SC2046
    apt-get purge -y $(names)
    ;;
  left)
    # The triggers rebuild the loaders cache and the MIME database; their
    # files stay, without the loader and the type.
    if ! diff "$2" "$3"; then
      die "the purge left the files above (> added, < removed)"
    fi
    ! grep -q vellum /usr/lib/*/gdk-pixbuf-2.0/2.10.0/loaders.cache ||
      die "the loaders cache still lists the loader"
    ! grep -q 'x-vellum' /usr/share/mime/types || die "the MIME database still has image/x-vellum"
    echo "purge: the root's $(wc -l <"$2") paths are as before the install"
    ;;
  downloads)
    # The base system (the archive's sizes of what debootstrap installed)
    # and everything apt fetched later: lists, packages, source packages.
    shift
    base=$(xargs apt-cache show --no-all-versions <"$work/base-packages.txt" 2>/dev/null |
      awk '/^Size:/ { s += $2 } END { printf "%.0f", s / 1e6 }')
    fetched=$(cat "$@" | sed -n 's/^Fetched \([0-9.,]*\) \([kMG]*B\) in .*/\1 \2/p' | tr -d , |
      awk '{ m = $2 == "GB" ? 1e3 : $2 == "MB" ? 1 : $2 == "kB" ? 1e-3 : 1e-6; s += $1 * m }
        END { printf "%.0f", s }')
    echo "downloads: base system $base MB, then apt $fetched MB (lists, packages, sources)"
    ;;
  *)
    sed -n '3,16s/^# \{0,1\}//p' "$0" >&2
    exit 64
    ;;
esac
