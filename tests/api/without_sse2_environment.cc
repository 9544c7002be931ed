// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Runs the tests it is linked with as on a processor without SSE2: the main
// thread's processor facts say CPUID faults, so the feature probe finds no
// SSE2 and every decoder picks the portable converters.
#include <gtest/gtest.h>

#include <memory>

#include "output/convert_table.h"
#include "output/cpu_features.h"
#include "platform/processor_override.h"

namespace vellum {
namespace {

class WithoutSse2 : public ::testing::Environment {
 public:
  void SetUp() override {
    override_ = std::make_unique<platform::ScopedProcessorOverride>(
        platform::ProcessorFacts{.cpuidAvailable = false});
  }
  void TearDown() override { override_.reset(); }

 private:
  std::unique_ptr<platform::ScopedProcessorOverride> override_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WithoutSse2);

TEST(WithoutSse2, ProbeFindsNoSse2AndDecodersGetThePortableTable) {
  CpuFeatures features{};
  features.sse2 = 1;
  EXPECT_EQ(ProbeCpuFeatures(&features)->sse2, 0);
  for (int32_t chroma444 : {0, 1}) {
    const ConvertTable probed = ConvertTableForProcessor(chroma444);
    const ConvertTable portable = SelectConvertTable(chroma444, CpuFeatures{});
    EXPECT_EQ(probed.convBgr24, portable.convBgr24);
    EXPECT_EQ(probed.convRgb24, portable.convRgb24);
    EXPECT_EQ(probed.convRgba, portable.convRgba);
    EXPECT_EQ(probed.convBgra, portable.convBgra);
    // The slots the output stage calls.
    EXPECT_EQ(probed.planesBgr24, portable.planesBgr24);
    EXPECT_EQ(probed.planesRgb24, portable.planesRgb24);
    EXPECT_EQ(probed.planesRgba, portable.planesRgba);
    EXPECT_EQ(probed.planesBgra, portable.planesBgra);
  }
}

}  // namespace
}  // namespace vellum
