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
# One processor for the whole run (BENCH_CPU, by default the last one this
# process may use), so that ours and the peers run on the same core and the
# scheduler does not move a benchmark mid-run.
cpu="${BENCH_CPU:-$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status 2>/dev/null |
  sed 's/.*[-,]//')}"
pin=""
if [ -n "$cpu" ] && command -v taskset >/dev/null 2>&1; then
  pin="taskset -c $cpu"
  echo "benchmarks pinned to processor $cpu" >&2
fi
# Three repetitions each; the summary keeps the fastest, which is the least
# disturbed by other work on the machine.
exec $pin "$bench" --benchmark_min_time=0.2 --benchmark_repetitions=3 "$@"
