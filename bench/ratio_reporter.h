// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A console reporter that ends with each of our benchmarks' time as a ratio
// to the peers of its case.
#ifndef VELLUM_BENCH_RATIO_REPORTER_H_
#define VELLUM_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vellum {

// Benchmarks are named CASE/IMPL (run-option parts such as "/real_time" are
// ignored). IMPL "portable", "sse2" or "vellum" is ours; every other IMPL of
// the same CASE is a peer. The summary lists, for each of ours, its time in
// ms and its time divided by each peer's: below 1 is faster. The fastest
// repetition of each benchmark counts.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::map<std::string, std::map<std::string, double>> times_;  // case -> impl -> ms
};

// A run's registered name without the parts that the benchmark library
// appends for run options.
std::string CaseName(const std::string& runName);

}  // namespace vellum

#endif  // VELLUM_BENCH_RATIO_REPORTER_H_
