#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Installs the package into a virtual environment of a build tree, against
# that tree's library, and runs its tests or its benchmark there.
# Usage: python/run.sh test|bench|bench-append BUILD_DIR [ARGS...]
#   BUILD_DIR: a CMake build directory (e.g. build/release); ARGS go to
#   pytest or to the benchmark script.
# The venv is made by Debian's /usr/bin/python3 with the system's packages
# (Pillow, NumPy, pytest) visible, and pip works offline.
# VELLUM_ENCODER_LIBRARY_DIR: where the tree's libvellumEncoder is (the
# tests set it; default BUILD_DIR/tools). When the library is there, the
# package is built with its writer and the writer's tests must run.
# VELLUM_PYTHON_SANITIZE="RUNTIME.so ...": the build tree is a sanitizer
# build; the extension is built instrumented too and the runtimes are
# preloaded into Python, with leak checks off (CPython does not free
# everything at exit).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
what=$1
build=$(cd "$2" && pwd)
shift 2

python=/usr/bin/python3
work="$build/python"
venv="$work/venv"
mkdir -p "$work"
if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv --system-site-packages "$venv"
fi
# Build from a copy, so the source tree gets no build/ or egg-info.
rm -rf "$work/src"
mkdir -p "$work/src"
cp -R "$here/pyproject.toml" "$here/setup.py" "$here/README.md" "$here/MANIFEST.in" \
  "$here/src" "$here/vellum" "$work/src/"
sanitize=${VELLUM_PYTHON_SANITIZE:-}
if [ -n "$sanitize" ]; then
  export CFLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
  export LDFLAGS="-fsanitize=address,undefined"
fi
encoder_dir=${VELLUM_ENCODER_LIBRARY_DIR:-$build/tools}
if [ -e "$encoder_dir/libvellumEncoder.so" ]; then
  export VELLUM_ENCODER_LIBRARY_DIR="$encoder_dir" VELLUM_ENCODER_BUILT=1
else
  unset VELLUM_ENCODER_LIBRARY_DIR VELLUM_ENCODER_BUILT
fi
VELLUM_INCLUDE_DIR="$here/../include" VELLUM_LIBRARY_DIR="$build/src/api" VELLUM_WERROR=1 \
  "$venv/bin/python" -m pip install --quiet --no-index --no-build-isolation --no-deps \
  --force-reinstall "$work/src"
if [ -n "$sanitize" ]; then
  export LD_PRELOAD="$sanitize"
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export VELLUM_PYTHON_SANITIZED=1
fi

export VELLUM_TOOL="$build/tools/vellum"
export VELLUM_LIBRARY="$build/src/api/libvellumDecoder.so"
cd "$work"  # not the source tree, whose vellum/ has no extension module
case "$what" in
  test) exec "$venv/bin/python" -m pytest -q -p no:cacheprovider "$here/tests" "$@" ;;
  bench) exec "$venv/bin/python" "$here/bench/bench_pillow.py" "$@" ;;
  bench-append) exec "$venv/bin/python" "$here/bench/bench_append.py" "$@" ;;
  *) echo "usage: python/run.sh test|bench|bench-append BUILD_DIR [ARGS...]" >&2; exit 64 ;;
esac
