#!/bin/sh
# Installs every Debian package the build, the tests, the tools and the
# benchmarks need. Installs only what is missing, so running it again is cheap.
set -eu

PACKAGES="build-essential cmake pkg-config make
  libavcodec-dev libavutil-dev libyuv-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  x265 ffmpeg valgrind binutils python3"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "installing:$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
