// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Many inputs converted by a pool of worker threads, one job per input.
#ifndef VELLUM_TOOLS_CLI_BATCH_H_
#define VELLUM_TOOLS_CLI_BATCH_H_

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace vellum::tools {

struct BatchOptions {
  unsigned jobs = 0;            // worker threads; 0: one per core
  const char* verb = "converted";  // in the summary: "converted 49 of 50 files"
  bool quiet = false;           // no report lines and no summary; failures are still shown
};

// Converts input `index`. On success *report holds what to print for it on
// standard output (lines ending in '\n', may be empty); on failure *why says
// what went wrong, for a "<input>: <why>" line on standard error. Jobs run
// at the same time on different inputs, so a job touches nothing shared.
using BatchJob = std::function<bool(size_t index, std::string* report, std::string* why)>;

// The number of workers `jobs` asks for: itself, or the number of cores when
// 0 (at least 1).
[[nodiscard]] unsigned WorkerCount(unsigned jobs);

// Runs `job` for every input, at most options.jobs at a time, in any order.
// A failing input is reported and the others go on. Each input's report and
// failure lines come out whole, never interleaved with another's. On a
// terminal (standard error) a progress line counts the inputs done; at the
// end a summary line on standard error says how many were converted and how
// many failed. Returns kExitOk when every input succeeded, kExitFailure
// otherwise.
[[nodiscard]] int RunBatch(std::span<const std::string> inputs, const BatchOptions& options,
                           const BatchJob& job);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_BATCH_H_
