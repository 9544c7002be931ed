// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Helpers of the codec tests: fixtures, reference planes, a recording callback, stderr checks.
#ifndef VELLUM_TESTS_CODEC_CODEC_TEST_SUPPORT_H_
#define VELLUM_TESTS_CODEC_CODEC_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reference/reference_decoder.h"
#include "vellum/vellumCodec.h"

namespace vellum::test {

inline constexpr char kDecodeErrorMessage[] = "Error while decoding frame \n";

// The bytes of tests/fixtures/<name>; fails the test when the file is missing.
std::vector<uint8_t> LoadFixture(const std::string& name);

// Y, U and V of a reference picture back to back.
std::vector<uint8_t> PackedPlanes(const reference::Picture& picture);

// Captures standard error for the test's duration and expects it to equal expectedStderr
// (nothing, unless a test says otherwise), so that no test lets libavcodec print.
class QuietStderrTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string expectedStderr;
};

// What one picture callback saw.
struct Delivery {
  std::vector<uint8_t> zone;    // the 64-byte header zone, when the header option was on
  std::vector<uint8_t> planes;  // the `size` picture bytes
  uint8_t* buffer;              // the buffer address handed over
  int32_t size;
  uint32_t tag;
  int32_t width;  // Control 15, 16 and 43 read from inside the callback
  int32_t height;
  int32_t is444;
};

// Registers itself as the callback of `codec` and records every delivery.
class Recorder {
 public:
  explicit Recorder(VCodec* codec, bool headerZone = false);
  void SetHeaderZone(bool on) { headerZone_ = on; }
  std::vector<Delivery> deliveries;

 private:
  static void OnPicture(void* context, uint8_t* picture, int32_t size, uint32_t tag, float zero);
  VCodec* codec_;
  bool headerZone_;
};

}  // namespace vellum::test

#endif  // VELLUM_TESTS_CODEC_CODEC_TEST_SUPPORT_H_
