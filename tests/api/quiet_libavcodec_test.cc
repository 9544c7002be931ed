// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Nothing of libavcodec reaches the host's standard streams: a decode of a
// damaged stream prints the library's own fixed lines and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "reference/reference_decoder.h"
#include "support/container_writer.h"
#include "support/image_decoder.h"
#include "vellum/vellumDecoder.h"

namespace vellum {
namespace {

using test::ByteVector;

TEST(QuietLibavcodec, InvalidPictureSizePrintsOnlyTheLibrarysLines) {
#if !VELLUM_LEAN_LIBAVCODEC
  GTEST_SKIP() << "the system libavcodec's image-size check logs on its own context";
#endif
  // Byte 37 of this stream lies in the SPS picture size: 0xFF makes libavutil's image-size
  // check log "Picture size 0x209 is invalid" on a context of its own.
  ByteVector stream =
      reference::ReadFile(std::string(VELLUM_FIXTURES_DIR) + "/still_420_102x76.hevc");
  ASSERT_GT(stream.size(), 37u);
  stream[37] = 0xFF;
  test::ImageDecoder dec(
      test::ContainerWriter().Header(test::HeaderFacts::Still(102, 76)).Frame(stream).Bytes());
  ASSERT_NE(dec.handle(), nullptr);
  ByteVector pixels;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(dec.Decode(0, 102, 76, VELLUM_OUT_RGBA, 102 * 76 * 4, &pixels), VELLUM_ERR_DECODE);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "decode error\n");
  EXPECT_EQ(err, "Error while decoding frame \n");
}

}  // namespace
}  // namespace vellum
