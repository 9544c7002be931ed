// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Helpers of the codec tests.
#include "codec/codec_test_support.h"

namespace vellum::test {

std::vector<uint8_t> LoadFixture(const std::string& name) {
  // An empty file counts as missing. The check does not stop the test, which goes on with an empty
  // vector.
  std::vector<uint8_t> bytes = reference::ReadFile(std::string(VELLUM_FIXTURES_DIR) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

std::vector<uint8_t> PackedPlanes(const reference::Picture& picture) {
  std::vector<uint8_t> packed;
  for (const auto& plane : picture.planes) packed.insert(packed.end(), plane.begin(), plane.end());
  return packed;
}

void QuietStderrTest::SetUp() {
  ::testing::internal::CaptureStderr();
}

void QuietStderrTest::TearDown() {
  // Fetching the text also ends the capture that SetUp began, so the two must stay paired.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), expectedStderr);
}

Recorder::Recorder(VCodec* codec, bool headerZone) : codec_(codec), headerZone_(headerZone) {
  // The codec keeps this address and nothing here unregisters it, so a Recorder must not move and
  // must outlive the calls that can deliver.
  EXPECT_EQ(codec->SetCallback(this, &Recorder::OnPicture, nullptr), 1);
}

void Recorder::OnPicture(void* context, uint8_t* picture, int32_t size, uint32_t tag, float zero) {
  auto* self = static_cast<Recorder*>(context);
  EXPECT_EQ(zero, 0.0f);
  Delivery d;
  d.buffer = picture;
  d.size = size;
  d.tag = tag;
  // `size` leaves out the header zone, so the planes start after it.
  const uint8_t* planes = picture + (self->headerZone_ ? 64 : 0);
  if (self->headerZone_) d.zone.assign(picture, picture + 64);
  d.planes.assign(planes, planes + size);
  EXPECT_EQ(self->codec_->Control(CTRL_GET_WIDTH, &d.width, 0), 1);
  EXPECT_EQ(self->codec_->Control(CTRL_GET_HEIGHT, &d.height, 0), 1);
  // Id 43 reports 0 even though it writes the flag.
  EXPECT_EQ(self->codec_->Control(CTRL_GET_IS444, &d.is444, 0), 0);
  self->deliveries.push_back(std::move(d));
}

}  // namespace vellum::test
