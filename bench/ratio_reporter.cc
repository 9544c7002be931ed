// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The ratio summary printed after the benchmark table.
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vellum {

namespace {

// The match is exact, and any implementation name missing from this list counts as a peer: it gets
// no ratio row of its own and becomes a divisor in the rows of ours.
bool IsOurs(const std::string& impl) {
  return impl == "portable" || impl == "sse2" || impl == "avx2" || impl == "vellum";
}

// The list is built on the first call, so goals can be added during static initialisation,
// whatever order the source files are initialised in.
std::vector<RatioGoal>& Goals() {
  static std::vector<RatioGoal> goals;
  return goals;
}

// The print methods test with this before calling at(), which throws for an absent counter.
bool Has(const std::map<std::string, double>& counters, const char* name) {
  return counters.count(name) != 0;
}

}  // namespace

void AddRatioGoal(RatioGoal goal) {
  Goals().push_back(std::move(goal));
}

// For example, "decode_still_1080p_420_rgba/vellum/real_time" becomes
// "decode_still_1080p_420_rgba/vellum", so the implementation is again the last part, where
// ReportRuns looks for it.
std::string CaseName(const std::string& runName) {
  static const char* const kOptionParts[] = {"real_time",   "process_time",    "manual_time",
                                             "threads:",    "repeats:",        "min_time:",
                                             "iterations:", "min_warmup_time:"};
  std::string name;
  size_t at = 0;
  // After the last part, at becomes size + 1, which ends the loop; the equality case lets an empty
  // last part through once.
  while (at <= runName.size()) {
    size_t end = runName.find('/', at);
    if (end == std::string::npos) end = runName.size();
    const std::string part = runName.substr(at, end - at);
    bool option = false;
    for (const char* p : kOptionParts) {
      const size_t n = std::strlen(p);
      // Options ending in a colon carry a value, as in "iterations:1", and match by prefix. The
      // others must equal the whole part, so a case part such as "real_time_x" is kept.
      const bool prefix = p[n - 1] == ':';
      if (prefix ? part.compare(0, n, p) == 0 : part == p) option = true;
    }
    if (!option) name += (name.empty() ? "" : "/") + part;
    at = end + 1;
  }
  return name;
}

// The library calls this repeatedly as benchmarks finish, so results_ accumulates across calls
// until Finalize prints it.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Aggregate rows such as means and medians are left out, as they would compete with real
    // repetitions for the fastest time.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    const std::string name = CaseName(run.benchmark_name());
    // Splitting at the last slash lets a case name contain slashes itself. A name with no slash
    // appears in the table but not in the summary.
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    // GetAdjustedRealTime is in the run's time unit; keep milliseconds.
    const double ms =
        run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    Impls& impls = results_[name.substr(0, slash)];
    const std::string impl = name.substr(slash + 1);
    const auto it = impls.find(impl);
    // On a tie the earlier run stays.
    if (it != impls.end() && it->second.ms <= ms) continue;
    Result& r = impls[impl];
    r.ms = ms;
    // Without this, a counter set in the slower run but absent from this one would linger beside
    // the new time.
    r.counters.clear();
    for (const auto& [counter, value] : run.counters) r.counters[counter] = value.value;
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  PrintRatios();
  PrintGoals();
  PrintFrameCosts();
  PrintPeakMemory();
}

void RatioReporter::PrintRatios() const {
  std::printf("\nOurs against peers (time / peer's time; below 1 is faster):\n");
  int listed = 0;
  for (const auto& [name, impls] : results_) {
    for (const auto& [impl, result] : impls) {
      // A peak memory run's time is that of starting a process: no figure.
      if (!IsOurs(impl) || Has(result.counters, kBoundMiB)) continue;
      std::printf("  %-28s %-8s %9.3f ms", name.c_str(), impl.c_str(), result.ms);
      for (const auto& [peer, peerResult] : impls) {
        // A peer time of zero would make the division meaningless. With 12 ms for ours and 10 ms
        // for the peer, the row shows 1.20.
        if (IsOurs(peer) || peerResult.ms <= 0) continue;
        std::printf("   /%s %.2f", peer.c_str(), result.ms / peerResult.ms);
      }
      std::printf("\n");
      ++listed;
    }
  }
  if (listed == 0) std::printf("  (no benchmark of ours ran)\n");
}

// A goal whose case or either implementation has no result, for instance when filtered out, is
// skipped and reported as neither met nor missed.
void RatioReporter::PrintGoals() const {
  int listed = 0;
  for (const RatioGoal& goal : Goals()) {
    const auto c = results_.find(goal.caseName);
    if (c == results_.end()) continue;
    const auto ours = c->second.find(goal.ours);
    const auto peer = c->second.find(goal.peer);
    if (ours == c->second.end() || peer == c->second.end() || peer->second.ms <= 0) continue;
    if (listed++ == 0) std::printf("\nGoals (ours / peer at most the bound):\n");
    const double ratio = ours->second.ms / peer->second.ms;
    // The verdict uses the unrounded ratio: 1.0304 against a bound of 1.03 prints as 1.030 and is
    // still MISSED.
    std::printf("  %-28s %-8s /%-16s %5.3f  at most %.2f: %s\n", goal.caseName.c_str(),
                goal.ours.c_str(), goal.peer.c_str(), ratio, goal.maxRatio,
                ratio <= goal.maxRatio ? "met" : "MISSED");
  }
}

// Rows are chosen by their counters and not by IsOurs, so peers that set them are listed too.
void RatioReporter::PrintFrameCosts() const {
  int listed = 0;
  for (const auto& [name, impls] : results_) {
    for (const auto& [impl, result] : impls) {
      const auto& k = result.counters;
      if (!Has(k, kFrame1Us) || !Has(k, kFrame29Us) || !Has(k, kMeanFrameUs)) continue;
      if (listed++ == 0) {
        std::printf(
            "\nSequential decoding, per frame (us, medians; beyond: minus libavcodec's pure "
            "decode of the frame):\n");
      }
      std::printf("  %-28s %-15s frame 1 %7.1f  frame 29 %7.1f  mean %7.1f", name.c_str(),
                  impl.c_str(), k.at(kFrame1Us), k.at(kFrame29Us), k.at(kMeanFrameUs));
      if (Has(k, kBeyond1Us) && Has(k, kBeyond29Us) && Has(k, kBeyondMeanUs)) {
        const double beyond1 = k.at(kBeyond1Us), beyond29 = k.at(kBeyond29Us);
        std::printf("   beyond: frame 1 %6.1f  frame 29 %6.1f  mean %6.1f", beyond1, beyond29,
                    k.at(kBeyondMeanUs));
        // These costs are differences of measurements and can come out at zero or below, where a
        // ratio says nothing. With 20 us for frame 1 and 30 us for frame 29, the ratio is 1.50 and
        // the verdict MISSED.
        if (beyond1 > 0) {
          const double ratio = beyond29 / beyond1;
          std::printf("  29/1 %.2f (flat at most %.2f: %s)", ratio, kFlatFrameRatio,
                      ratio <= kFlatFrameRatio ? "met" : "MISSED");
        }
      }
      std::printf("\n");
    }
  }
}

void RatioReporter::PrintPeakMemory() const {
  int listed = 0;
  for (const auto& [name, impls] : results_) {
    for (const auto& [impl, result] : impls) {
      const auto& k = result.counters;
      if (!Has(k, kBoundMiB) || !Has(k, kPeakMiB) || !Has(k, kBaselineMiB)) continue;
      if (listed++ == 0) {
        std::printf(
            "\nPeak memory (MiB; bound = picture + output + 10%% of both + baseline, the peak "
            "before the first decode):\n");
      }
      const double bound = k.at(kBoundMiB);
      // The verdict compares the peak with the bound directly, so the 0.0 printed for a bound of
      // zero does not affect it. A peak of 60 MiB under a bound of 80 shows 0.750.
      std::printf("  %-28s %-15s baseline %6.1f  peak %6.1f  bound %6.1f  peak/bound %.3f: %s\n",
                  name.c_str(), impl.c_str(), k.at(kBaselineMiB), k.at(kPeakMiB), bound,
                  bound > 0 ? k.at(kPeakMiB) / bound : 0.0,
                  k.at(kPeakMiB) <= bound ? "under" : "OVER");
    }
  }
}

}  // namespace vellum
