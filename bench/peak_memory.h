// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The child side of the peak memory benchmark: the benchmark program run
// again as a fresh process that decodes one still and reports its peak
// resident memory before and after.
#ifndef VELLUM_BENCH_PEAK_MEMORY_H_
#define VELLUM_BENCH_PEAK_MEMORY_H_

namespace vellum {

// When argv asks for a peak memory child, runs it and returns its exit
// status (0 on success); otherwise returns -1 and the program goes on.
int RunPeakMemoryChild(int argc, char** argv);

}  // namespace vellum

#endif  // VELLUM_BENCH_PEAK_MEMORY_H_
