// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the batch runner: every input once, at most -j at a time, and a
// failure that stops nothing.
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/usage.h"

namespace vellum::tools {
namespace {

// Hands RunBatch callbacks that record their own calls, then compares those records with the
// status it returns. Callbacks may run on several threads at once, so one test keeps its records
// in atomics and the other in a vector behind a mutex. WorkerCount is checked on its own.
TEST(RunBatch, RunsEveryInputOnceAtMostJobsAtATime) {
  const std::vector<std::string> inputs(40, "in");
  for (unsigned jobs : {1u, 3u, 64u}) {
    SCOPED_TRACE(jobs);
    std::vector<std::atomic<int>> runs(inputs.size());
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    BatchOptions options;
    options.jobs = jobs;
    options.quiet = true;
    int status = RunBatch(inputs, options, [&](size_t i, std::string*, std::string*) {
      int now = ++running;
      // Raises `most` to `now`. A failed exchange reloads `seen`, so with now = 3 the loop retries
      // after another thread stores 2 and stops after one stores 4.
      for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      // Keeps the callback in flight long enough for others to start; without it the overlap check
      // below could fail.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ++runs[i];
      --running;
      return true;
    });
    EXPECT_EQ(status, kExitOk);
    for (const auto& r : runs) {
      EXPECT_EQ(r, 1);
    }
    EXPECT_LE(most, static_cast<int>(jobs));
    if (jobs > 1) {
      EXPECT_GT(most, 1) << "the jobs should overlap";
    }
  }
}

TEST(RunBatch, FailuresAreCountedAndTheRestRun) {
  const std::vector<std::string> inputs = {"a", "bad", "c", "oom", "e"};
  std::mutex lock;
  std::vector<size_t> done;
  BatchOptions options;
  options.jobs = 2;
  options.quiet = true;
  int status = RunBatch(inputs, options, [&](size_t i, std::string*, std::string* why) {
    if (inputs[i] == "oom") {
      // Thrown before the push, so index 3 is missing from `done`, while "bad" is recorded and
      // then fails.
      throw std::bad_alloc();
    }
    std::lock_guard<std::mutex> hold(lock);
    done.push_back(i);
    *why = "broken";
    return inputs[i] != "bad";
  });
  EXPECT_EQ(status, kExitFailure);
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<size_t>{0, 1, 2, 4}));
}

TEST(WorkerCount, ZeroMeansEveryCore) {
  EXPECT_EQ(WorkerCount(5), 5u);
  // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
  EXPECT_EQ(WorkerCount(0), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace vellum::tools
