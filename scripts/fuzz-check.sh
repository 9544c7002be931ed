#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Builds the libFuzzer harnesses (clang, ASan + UBSan) in BUILD and runs each for SECONDS over
# the seed corpora and the corpus kept in BUILD/corpus. Fails when a harness finds a crash, a
# leak, a hang or a broken promise; prints each harness's executions.
# Usage: scripts/fuzz-check.sh BUILD SECONDS [WERROR]
set -eu
build=${1:?usage: fuzz-check.sh BUILD SECONDS [WERROR]}
seconds=${2:?usage: fuzz-check.sh BUILD SECONDS [WERROR]}
werror=${3:-OFF}
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUM_BUILD_FUZZERS=ON -DVELLUM_SANITIZE=ON -DVELLUM_WERROR="$werror" \
  -DVELLUM_BUILD_TESTS=OFF -DVELLUM_BUILD_TOOLS=OFF -DVELLUM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs"

rm -rf "$build/seeds"
"$here/fuzz/make-corpus.sh" "$build/seeds"
mkdir -p "$build/artifacts"
status=0
targets="codec decode_image container call_sequence"
# The loader's harness exists only where gdk-pixbuf was found, the encoder
# inputs' where libjpeg and giflib were.
if [ -x "$build/fuzz/fuzz_pixbuf_loader" ]; then
  targets="$targets pixbuf_loader"
fi
if [ -x "$build/fuzz/fuzz_encode_inputs" ]; then
  targets="$targets encode_inputs"
fi
# The Qt handler's, where Qt 5 was found.
if [ -x "$build/fuzz/fuzz_qt_image" ]; then
  targets="$targets qt_image"
fi
for target in $targets; do
  mkdir -p "$build/corpus/$target"
  log="$build/artifacts/$target.log"
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
      -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" \
      "$build/seeds/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")
    echo "fuzz_$target: ${runs:-?} executions in ${seconds} s, nothing found"
  else
    echo "fuzz_$target: FAILED, see $log" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit $status
