// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The per-thread allocation-failure hook of test builds.
#include "base/allocation_failure.h"

namespace vellum::base {

namespace {
thread_local long g_failAfter = -1;
}  // namespace

bool AllocationPermitted() noexcept {
  if (g_failAfter == 0) {
    g_failAfter = -1;
    return false;
  }
  if (g_failAfter > 0) --g_failAfter;
  return true;
}

void FailAllocationAfter(long successes) noexcept {
  g_failAfter = successes < 0 ? -1 : successes;
}

}  // namespace vellum::base
