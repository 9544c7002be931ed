// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// What the test programs that run as on another processor share: an
// environment that installs that processor's facts for the whole program,
// and the check that decoders get the expected converters.
#ifndef VELLUM_TESTS_API_PROCESSOR_ENVIRONMENT_H_
#define VELLUM_TESTS_API_PROCESSOR_ENVIRONMENT_H_

#include <gtest/gtest.h>

#include <memory>

#include "output/convert_table.h"
#include "platform/processor_override.h"

namespace vellum::test {

// The main thread's processor facts are `facts` while the tests run.
class ProcessorFactsEnvironment : public ::testing::Environment {
 public:
  explicit ProcessorFactsEnvironment(const platform::ProcessorFacts& facts) : facts_(facts) {}
  void SetUp() override { override_ = std::make_unique<platform::ScopedProcessorOverride>(facts_); }
  void TearDown() override { override_.reset(); }

 private:
  platform::ProcessorFacts facts_;
  std::unique_ptr<platform::ScopedProcessorOverride> override_;
};

// `got` holds the routines of `want`, slot by slot.
inline void ExpectSameConverters(const ConvertTable& got, const ConvertTable& want) {
  EXPECT_EQ(got.convBgr24, want.convBgr24);
  EXPECT_EQ(got.convRgb24, want.convRgb24);
  EXPECT_EQ(got.convRgba, want.convRgba);
  EXPECT_EQ(got.convBgra, want.convBgra);
  EXPECT_EQ(got.writeAlpha, want.writeAlpha);
}

}  // namespace vellum::test

#endif  // VELLUM_TESTS_API_PROCESSOR_ENVIRONMENT_H_
