// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The benchmark program: registers the run-time benchmark sets, runs the
// ones asked for and ends with the ratio summary. Run as a peak memory
// child, it does only that child's work.
#include <benchmark/benchmark.h>

#include "bench_registry.h"
#include "peak_memory.h"
#include "ratio_reporter.h"

int main(int argc, char** argv) {
  const int child = vellum::RunPeakMemoryChild(argc, argv);
  if (child >= 0) return child;
  vellum::RegisterStillDecodeBenchmarks();
  vellum::RegisterConvertBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vellum::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
