// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Runs the tests it is linked with as on a system that does not save the YMM
// registers: the main thread's processor facts say so, the feature probe
// finds no YMM state and every decoder picks the SSE2 converters, even on a
// processor with AVX2.
#include <gtest/gtest.h>

#include <memory>

#include "output/conversion_rows.h"
#include "output/convert_table.h"
#include "output/cpu_features.h"
#include "platform/processor_override.h"

namespace vellum {
namespace {

class WithoutAvx2 : public ::testing::Environment {
 public:
  void SetUp() override {
    override_ = std::make_unique<platform::ScopedProcessorOverride>(
        platform::ProcessorFacts{.ymmStateSaved = false});
  }
  void TearDown() override { override_.reset(); }

 private:
  std::unique_ptr<platform::ScopedProcessorOverride> override_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WithoutAvx2);

TEST(WithoutAvx2, ProbeFindsNoYmmStateAndDecodersGetTheSse2Table) {
  CpuFeatures features{};
  ProbeCpuFeatures(&features);
  EXPECT_EQ(features.ymmState, 0);
  CpuFeatures sse2{};
  sse2.sse2 = features.sse2;
  EXPECT_EQ(BestRowSet(features), BestRowSet(sse2));
  for (int32_t chroma444 : {0, 1}) {
    const ConvertTable probed = ConvertTableForProcessor(chroma444);
    const ConvertTable expected = SelectConvertTable(chroma444, sse2);
    EXPECT_EQ(probed.convBgr24, expected.convBgr24);
    EXPECT_EQ(probed.convRgb24, expected.convRgb24);
    EXPECT_EQ(probed.convRgba, expected.convRgba);
    EXPECT_EQ(probed.convBgra, expected.convBgra);
    // The slots the output stage calls.
    EXPECT_EQ(probed.planesBgr24, expected.planesBgr24);
    EXPECT_EQ(probed.planesRgb24, expected.planesRgb24);
    EXPECT_EQ(probed.planesRgba, expected.planesRgba);
    EXPECT_EQ(probed.planesBgra, expected.planesBgra);
  }
}

}  // namespace
}  // namespace vellum
