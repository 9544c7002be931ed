// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Runs the tests it is linked with as on a processor without SSE2: the main
// thread's processor facts say CPUID faults, so the feature probe finds no
// SSE2 and every decoder picks the portable converters.
#include <gtest/gtest.h>

#include "cpu/cpu_features.h"
#include "output/convert_table.h"
#include "processor_environment.h"

namespace vellum {
namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessorFactsEnvironment(platform::ProcessorFacts{.cpuidAvailable = false}));

TEST(WithoutSse2, ProbeFindsNoSse2AndDecodersGetThePortableTable) {
  CpuFeatures features{};
  features.sse2 = 1;
  EXPECT_EQ(ProbeCpuFeatures(&features)->sse2, 0);
  for (int32_t chroma444 : {0, 1}) {
    test::ExpectSameConverters(ConvertTableForProcessor(chroma444),
                               SelectConvertTable(chroma444, CpuFeatures{}));
  }
}

}  // namespace
}  // namespace vellum
