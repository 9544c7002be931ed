// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Allocation-failure injection, compiled into the test and fuzz builds only:
// makes the Nth allocation fail so that error paths can be driven.
#ifndef VELLUM_BASE_ALLOCATION_FAILURE_H_
#define VELLUM_BASE_ALLOCATION_FAILURE_H_

#include "base/allocator.h"

#ifndef VELLUM_TEST_HOOKS
#error "allocation-failure injection exists in test builds only"
#endif

namespace vellum::base {

// The allocation after `successes` more successful ones fails; a negative
// value switches the hook off. Per thread.
void FailAllocationAfter(long successes) noexcept;

}  // namespace vellum::base

#endif  // VELLUM_BASE_ALLOCATION_FAILURE_H_
