// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Benchmark sets registered at start-up by the benchmark program's main.
#ifndef VELLUM_BENCH_BENCH_REGISTRY_H_
#define VELLUM_BENCH_BENCH_REGISTRY_H_

namespace vellum {

// The converter benchmarks, whose set depends on the processor's features.
void RegisterConvertBenchmarks();

// The still decode benchmarks, a set of cases times output formats.
void RegisterStillDecodeBenchmarks();

}  // namespace vellum

#endif  // VELLUM_BENCH_BENCH_REGISTRY_H_
