// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The ratio summary printed after the benchmark table.
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vellum {

namespace {

bool IsOurs(const std::string& impl) {
  return impl == "portable" || impl == "sse2" || impl == "avx2" || impl == "vellum";
}

}  // namespace

std::string CaseName(const std::string& runName) {
  static const char* const kOptionParts[] = {"real_time",   "process_time",    "manual_time",
                                             "threads:",    "repeats:",        "min_time:",
                                             "iterations:", "min_warmup_time:"};
  std::string name;
  size_t at = 0;
  while (at <= runName.size()) {
    size_t end = runName.find('/', at);
    if (end == std::string::npos) end = runName.size();
    const std::string part = runName.substr(at, end - at);
    bool option = false;
    for (const char* p : kOptionParts) {
      const size_t n = std::strlen(p);
      const bool prefix = p[n - 1] == ':';
      if (prefix ? part.compare(0, n, p) == 0 : part == p) option = true;
    }
    if (!option) name += (name.empty() ? "" : "/") + part;
    at = end + 1;
  }
  return name;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    const std::string name = CaseName(run.benchmark_name());
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    // GetAdjustedRealTime is in the run's time unit; keep milliseconds.
    const double ms =
        run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    auto& impls = times_[name.substr(0, slash)];
    const std::string impl = name.substr(slash + 1);
    const auto it = impls.find(impl);
    impls[impl] = it == impls.end() ? ms : std::min(it->second, ms);
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\nOurs against peers (time / peer's time; below 1 is faster):\n");
  int listed = 0;
  for (const auto& [name, impls] : times_) {
    for (const auto& [impl, ms] : impls) {
      if (!IsOurs(impl)) continue;
      std::printf("  %-28s %-8s %9.3f ms", name.c_str(), impl.c_str(), ms);
      for (const auto& [peer, peerMs] : impls) {
        if (IsOurs(peer) || peerMs <= 0) continue;
        std::printf("   /%s %.2f", peer.c_str(), ms / peerMs);
      }
      std::printf("\n");
      ++listed;
    }
  }
  if (listed == 0) std::printf("  (no benchmark of ours ran)\n");
}

}  // namespace vellum
