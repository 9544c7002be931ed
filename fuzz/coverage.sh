#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Line coverage of src/ reached by each fuzz harness over a corpus: builds the harnesses with
# clang's coverage instrumentation in BUILD, runs each once over CORPUS/<harness> and the seed
# corpus, and prints llvm-cov's totals for src/.
# Usage: fuzz/coverage.sh BUILD CORPUS
set -eu
build=${1:?usage: coverage.sh BUILD CORPUS}
corpus=${2:?usage: coverage.sh BUILD CORPUS}
here=$(cd "$(dirname "$0")/.." && pwd)

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUM_BUILD_FUZZERS=ON -DVELLUM_SANITIZE=ON -DVELLUM_FUZZ_COVERAGE=ON \
  -DVELLUM_BUILD_TESTS=OFF -DVELLUM_BUILD_TOOLS=OFF -DVELLUM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-2}" >/dev/null
rm -rf "$build/seeds" "$build/profiles"
"$here/fuzz/make-corpus.sh" "$build/seeds"
mkdir -p "$build/profiles"
for target in codec decode_image container call_sequence; do
  mkdir -p "$corpus/$target"
  LLVM_PROFILE_FILE="$build/profiles/$target-%p.profraw" \
    "$build/fuzz/fuzz_$target" -runs=0 -rss_limit_mb=3072 "$corpus/$target" \
    "$build/seeds/$target" >/dev/null 2>&1
  llvm-profdata-14 merge -o "$build/profiles/$target.profdata" "$build/profiles/$target"-*.profraw
  lines=$(llvm-cov-14 report "$build/fuzz/fuzz_$target" \
    -instr-profile="$build/profiles/$target.profdata" "$here/src" | tail -n 1)
  # TOTAL regions missed cover functions missed executed lines missed cover ...
  echo "fuzz_$target: src/ line coverage $(echo "$lines" | awk '{print $10}')" \
    "($(echo "$lines" | awk '{print $8 - $9}') of $(echo "$lines" | awk '{print $8}') lines)"
done
