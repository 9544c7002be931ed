// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A console reporter that ends with each of our benchmarks' time as a ratio
// to the peers of its case, the goals set on those ratios, the per-frame
// costs of sequential decoding and the peak memory figures.
#ifndef VELLUM_BENCH_RATIO_REPORTER_H_
#define VELLUM_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vellum {

// A goal the summary checks: ours in caseName takes at most maxRatio times
// the peer's time.
struct RatioGoal {
  std::string caseName;
  std::string ours;
  std::string peer;
  double maxRatio;
};

// Adds a goal to the summary of every RatioReporter (benchmarks add theirs
// when they are registered).
void AddRatioGoal(RatioGoal goal);

// Counters that give a benchmark its own summary section: per-frame times
// of a sequential decode, also as the time beyond libavcodec's pure decode
// of the same frame (in microseconds), and peak memory (in MiB).
inline constexpr char kFrame1Us[] = "frame1_us";
inline constexpr char kFrame29Us[] = "frame29_us";
inline constexpr char kMeanFrameUs[] = "mean_frame_us";
inline constexpr char kBeyond1Us[] = "beyond1_us";
inline constexpr char kBeyond29Us[] = "beyond29_us";
inline constexpr char kBeyondMeanUs[] = "beyond_mean_us";
inline constexpr char kBaselineMiB[] = "baseline_MiB";
inline constexpr char kPeakMiB[] = "peak_MiB";
inline constexpr char kPictureMiB[] = "picture_MiB";
inline constexpr char kOutputMiB[] = "output_MiB";
inline constexpr char kBoundMiB[] = "bound_MiB";
// Frame 29's cost beyond the pure decode counts as flat when it is at most
// this many times frame 1's.
inline constexpr double kFlatFrameRatio = 1.10;

// Benchmarks are named CASE/IMPL (run-option parts such as "/real_time" are
// ignored). IMPL "portable", "sse2", "avx2" or "vellum" is ours; every other
// IMPL of the same CASE is a peer. The summary lists, for each of ours, its
// time in ms and its time divided by each peer's: below 1 is faster. The
// fastest repetition of each benchmark counts, with its counters.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Result {
    double ms = 0;
    std::map<std::string, double> counters;
  };
  using Impls = std::map<std::string, Result>;  // impl -> fastest run
  void PrintRatios() const;
  void PrintGoals() const;
  void PrintFrameCosts() const;
  void PrintPeakMemory() const;

  std::map<std::string, Impls> results_;  // case -> impls
};

// A run's registered name without the parts that the benchmark library
// appends for run options.
std::string CaseName(const std::string& runName);

}  // namespace vellum

#endif  // VELLUM_BENCH_RATIO_REPORTER_H_
