// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The benchmark program: registers the run-time benchmark sets, runs the
// ones asked for and ends with the ratio summary.
#include <benchmark/benchmark.h>

#include "bench_registry.h"
#include "ratio_reporter.h"

int main(int argc, char** argv) {
  vellum::RegisterConvertBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vellum::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
