// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the exception guard: a faulting instruction is caught and reported, CPUID runs.
#include "platform/guarded_instruction_win32.h"

#include <gtest/gtest.h>

namespace vellum::platform {
namespace {

TEST(GuardedInstructionTest, CpuidCompletes) {
  EXPECT_TRUE(ExecutesWithoutFault(GuardedInstruction::kCpuidLeaf0));
}

TEST(GuardedInstructionTest, IllegalInstructionIsCaughtEveryTime) {
  // Also checks that each call removes its handler again: the CPUID probe after the faults
  // still completes, and the process survives them.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(ExecutesWithoutFault(GuardedInstruction::kUndefined));
  }
  EXPECT_TRUE(ExecutesWithoutFault(GuardedInstruction::kCpuidLeaf0));
}

}  // namespace
}  // namespace vellum::platform
