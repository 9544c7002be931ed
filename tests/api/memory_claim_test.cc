// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Memory follows the data: a header that claims a huge picture over a few
// bytes costs no memory until a picture of that size actually arrives.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/container_writer.h"
#include "support/exact_buffer.h"
#include "vellum/vellumDecoder.h"

namespace vellum {
namespace {

using test::ByteVector;
using test::ContainerWriter;
using test::HeaderFacts;

// The process's mapped address space in KiB (VmSize of /proc/self/status).
int64_t AddressSpaceKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7));
  }
  return -1;
}

TEST(MemoryClaim, HugeHeaderOverFiftyBytesReservesNoPictureBuffer) {
  // 65528 x 10920 would take a 2.1 GB picture buffer.
  const ByteVector file = ContainerWriter()
                              .Header(HeaderFacts::Still(65528, 10920))
                              .Frame(test::Payload(20, 1))
                              .Bytes();
  ASSERT_EQ(file.size(), 50u);
  test::ExactBuffer buffer(file);
  const int64_t before = AddressSpaceKiB();
  ASSERT_GT(before, 0);
  void* handle = vellumDecCreate(buffer.data(), buffer.size());
  ASSERT_NE(handle, nullptr);
  const int64_t afterCreate = AddressSpaceKiB();
  EXPECT_LT(afterCreate - before, 64 * 1024) << "KiB reserved by vellumDecCreate";

  // The payload is no picture: decoding it fails and still reserves nothing.
  uint8_t pixel[4] = {};
  OutputBuffer out = {pixel, 0, 1, 1, VELLUM_OUT_RGBA, 0};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_NE(vellumDecodeImage(handle, buffer.data(), buffer.size(), 0, &out), VELLUM_OK);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_LT(AddressSpaceKiB() - before, 64 * 1024) << "KiB reserved after the decode";
  vellumDecDestroy(handle);
}

}  // namespace
}  // namespace vellum
