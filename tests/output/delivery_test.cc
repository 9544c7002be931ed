// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The delivery's own bookkeeping, apart from any codec.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/result_code.h"
#include "output/delivery.h"

namespace vellum {
namespace {

bool NoDecoder(const void*, PictureGeometry*) {
  return false;
}

// The count of pictures delivered only grows; it goes on past INT32_MAX
// (modulo 2^32, no overflow) and still tells that a picture came.
TEST(DeliveryTest, PicturesDeliveredGoesOnPastInt32Max) {
  Delivery delivery{};
  delivery.isRequestedFrame = 1;
  delivery.recordTag = 7;
  delivery.picturesDelivered = INT32_MAX;
  const uint8_t picture[6] = {};
  DeliverPicture(&delivery, picture, 6, 7, NoDecoder, nullptr);
  EXPECT_EQ(delivery.picturesDelivered, INT32_MIN);
  EXPECT_EQ(delivery.pictureStatus, ERR_INVALID) << "no decoder to report the picture's size";
  DeliverPicture(&delivery, picture, 6, 6, NoDecoder, nullptr);
  EXPECT_EQ(delivery.picturesDelivered, INT32_MIN) << "a picture of another record";
}

}  // namespace
}  // namespace vellum
