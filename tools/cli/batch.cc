// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The batch runner: workers take the next input from a shared counter and
// print their results under one lock.
#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "cli/usage.h"

namespace vellum::tools {

namespace {

// What the workers share; every field but `next` is used under `lock`.
struct BatchState {
  std::mutex lock;
  std::atomic<size_t> next{0};
  size_t done = 0;
  size_t failed = 0;
  bool progress = false;  // a progress line is on the terminal and must be cleared first
};

void ClearProgress(BatchState* state) {
  if (state->progress) {
    std::fputs("\r\033[K", stderr);
    state->progress = false;
  }
}

void Work(std::span<const std::string> inputs, const BatchOptions& options, const BatchJob& job,
          bool terminal, BatchState* state) {
  for (size_t i = state->next++; i < inputs.size(); i = state->next++) {
    std::string report;
    std::string why;
    bool ok = false;
    try {
      ok = job(i, &report, &why);
    } catch (const std::bad_alloc&) {
      why = "out of memory";
    }
    std::lock_guard<std::mutex> hold(state->lock);
    ClearProgress(state);
    ++state->done;
    if (ok) {
      if (!options.quiet) {
        std::fputs(report.c_str(), stdout);
        std::fflush(stdout);
      }
    } else {
      ++state->failed;
      std::fprintf(stderr, "%s: %s\n", inputs[i].c_str(), why.c_str());
    }
    if (terminal && !options.quiet && state->done < inputs.size()) {
      std::fprintf(stderr, "[%zu/%zu] %zu failed", state->done, inputs.size(), state->failed);
      state->progress = true;
    }
    std::fflush(stderr);
  }
}

}  // namespace

unsigned WorkerCount(unsigned jobs) {
  if (jobs != 0) {
    return jobs;
  }
  unsigned cores = std::thread::hardware_concurrency();
  return cores != 0 ? cores : 1;
}

int RunBatch(std::span<const std::string> inputs, const BatchOptions& options,
             const BatchJob& job) {
  BatchState state;
  bool terminal = isatty(STDERR_FILENO) != 0;
  auto start = std::chrono::steady_clock::now();
  size_t workers = std::min<size_t>(WorkerCount(options.jobs), inputs.size());
  std::vector<std::thread> pool;
  for (size_t w = 1; w < workers; ++w) {
    try {
      pool.emplace_back(Work, inputs, std::cref(options), std::cref(job), terminal, &state);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the work
    }
  }
  workers = pool.size() + 1;
  Work(inputs, options, job, terminal, &state);  // this thread is a worker too
  for (std::thread& t : pool) {
    t.join();
  }
  ClearProgress(&state);
  if (!options.quiet) {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%s %zu of %zu files, %zu failed, in %.2f s with %zu %s\n",
                 options.verb, inputs.size() - state.failed, inputs.size(), state.failed, seconds,
                 workers, workers == 1 ? "job" : "jobs");
  }
  return state.failed == 0 ? kExitOk : kExitFailure;
}

}  // namespace vellum::tools
