#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Runs the benchmarks of a build directory (default build/release) and prints
# each figure with its ratio to its peer. Extra arguments go to the benchmark
# program, e.g. --benchmark_filter=1080p.
set -eu
build="${1:-build/release}"
[ $# -gt 0 ] && shift
bench="$build/bench/vellum_bench"
if [ ! -x "$bench" ]; then
  echo "no benchmark program at $bench (configure with -DVELLUM_BUILD_BENCHMARKS=ON)" >&2
  exit 1
fi
# Three repetitions each; the summary keeps the fastest, which is the least
# disturbed by other work on the machine.
exec "$bench" --benchmark_min_time=0.2 --benchmark_repetitions=3 "$@"
