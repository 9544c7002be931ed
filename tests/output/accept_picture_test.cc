// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The request's own bookkeeping, apart from any codec.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/result_code.h"
#include "output/accept_picture.h"

namespace vellum {
namespace {

bool NoDecoder(const void*, PictureGeometry*) {
  return false;
}

// The count of pictures delivered only grows; it goes on past INT32_MAX
// (modulo 2^32, no overflow) and still tells that a picture came.
TEST(DeliveryTest, PicturesDeliveredGoesOnPastInt32Max) {
  FrameRequest request{};
  request.isRequestedFrame = 1;
  request.recordTag = 7;
  request.picturesDelivered = INT32_MAX;
  const uint8_t picture[6] = {};
  AcceptPicture(&request, picture, 6, 7, NoDecoder, nullptr);
  EXPECT_EQ(request.picturesDelivered, INT32_MIN);
  EXPECT_EQ(request.pictureStatus, ERR_INVALID) << "no decoder to report the picture's size";
  AcceptPicture(&request, picture, 6, 6, NoDecoder, nullptr);
  EXPECT_EQ(request.picturesDelivered, INT32_MIN) << "a picture of another record";
}

}  // namespace
}  // namespace vellum
