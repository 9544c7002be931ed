// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Runs the tests it is linked with as on a system that does not save the YMM
// registers: the main thread's processor facts say so, the feature probe
// finds no YMM state and every decoder picks the SSE2 converters, even on a
// processor with AVX2.
#include <gtest/gtest.h>

#include "cpu/cpu_features.h"
#include "output/conversion_rows.h"
#include "output/convert_table.h"
#include "processor_environment.h"

namespace vellum {
namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessorFactsEnvironment(platform::ProcessorFacts{.ymmStateSaved = false}));

TEST(WithoutAvx2, ProbeFindsNoYmmStateAndDecodersGetTheSse2Table) {
  CpuFeatures features{};
  ProbeCpuFeatures(&features);
  EXPECT_EQ(features.ymmState, 0);
  CpuFeatures sse2{};
  sse2.sse2 = features.sse2;
  EXPECT_EQ(BestRowSet(features), BestRowSet(sse2));
  for (int32_t chroma444 : {0, 1}) {
    test::ExpectSameConverters(ConvertTableForProcessor(chroma444),
                               SelectConvertTable(chroma444, sse2));
  }
}

}  // namespace
}  // namespace vellum
