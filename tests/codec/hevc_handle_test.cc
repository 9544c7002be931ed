// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The HEVC decoder handle on its own: picture description and copy (4:2:2 included), empty
// units, failures and their message, allocation failure.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "base/allocation_failure.h"
#include "base/allocator.h"
#include "codec/codec_test_support.h"
#include "codec/hevc_handle.h"
#include "codec/start_code_split.h"
#include "reference/reference_decoder.h"

namespace vellum {
namespace {

using test::LoadFixture;
using test::PackedPlanes;

// Lets a unique_ptr close the handle, so a test that returns early from a failed ASSERT still
// releases it.
struct CloseHandle {
  void operator()(HevcHandle* handle) const { hevcClose(handle); }
};
using HandlePtr = std::unique_ptr<HevcHandle, CloseHandle>;

// One picture as the handle gave it. The planes are packed with no row padding, luma first and
// then the two chroma planes, so the whole buffer compares directly with PackedPlanes of the
// reference picture.
struct Copied {
  PictureInfo info;
  std::vector<uint8_t> planes;
};

// Copies every ready picture out of the handle, given the result of a decode call.
void Collect(HevcHandle* handle, int32_t result, std::vector<Copied>* out) {
  // A positive result means a picture is waiting, and hevcNextPicture is asked until it says
  // otherwise. Zero and negative results both end the loop silently, so a caller that cares about
  // failure has to check the result first.
  for (; result > 0; result = hevcNextPicture(handle)) {
    Copied c;
    hevcGetPictureInfo(handle, &c.info);
    // 4:4:4 halves neither direction, 4:2:2 only the width, 4:2:0 both. A 102 x 76 picture in
    // 4:2:0 has 7752 luma bytes and 51 x 38 = 1938 per chroma plane, 11628 in all.
    const int shiftX = c.info.chromaFormat == kChroma444 ? 0 : 1;
    const int shiftY = c.info.chromaFormat == kChroma420 ? 1 : 0;
    const size_t luma = static_cast<size_t>(c.info.width) * c.info.height;
    const size_t chroma =
        static_cast<size_t>(c.info.width >> shiftX) * static_cast<size_t>(c.info.height >> shiftY);
    // Sized before the plane pointers are taken, since a later resize could move the storage and
    // leave them dangling.
    c.planes.resize(luma + 2 * chroma);
    OutputPlanes planes = {};
    planes.planes[0] = c.planes.data();
    planes.planes[1] = c.planes.data() + luma;
    planes.planes[2] = c.planes.data() + luma + chroma;
    // The expected return value counts luma samples only, not the bytes of all three planes.
    EXPECT_EQ(hevcCopyPicture(handle, &planes), c.info.width * c.info.height);
    EXPECT_EQ(planes.info.width, c.info.width);
    out->push_back(std::move(c));
  }
}

// Feeds a whole buffer unit by unit, then ends it. False on the first -1.
bool Feed(HevcHandle* handle, const std::vector<uint8_t>& bytes, std::vector<Copied>* out) {
  StartCodeSplitter split(bytes.data(), bytes.size());
  for (UnitSpan unit; split.Next(&unit);) {
    const int32_t r =
        hevcDecode(handle, bytes.data() + unit.offset, static_cast<int32_t>(unit.size));
    // Stops with the rest of the buffer unfed and without ending it; pictures collected earlier
    // stay in out.
    if (r < 0) return false;
    Collect(handle, r, out);
  }
  // No further unit follows to hand over the last access unit, so its picture comes out only here.
  const int32_t r = hevcEndOfBuffer(handle, false);
  if (r < 0) return false;
  Collect(handle, r, out);
  return true;
}

class HevcHandleTest : public test::QuietStderrTest {};

TEST_F(HevcHandleTest, DescribesAndCopiesCroppedPicture) {
  // Coded 104 x 80 with a conformance window of 2 columns right and 4 rows bottom.
  const std::vector<uint8_t> stream = LoadFixture("still_420_102x76.hevc");
  const auto expected = reference::DecodeStream(stream);
  HandlePtr handle(hevcOpen());
  ASSERT_NE(handle, nullptr);
  std::vector<Copied> pictures;
  ASSERT_TRUE(Feed(handle.get(), stream, &pictures));
  // An ASSERT, because the lines below index the first element.
  ASSERT_EQ(pictures.size(), 1u);
  const PictureInfo& info = pictures[0].info;
  EXPECT_EQ(info.width, 102);
  EXPECT_EQ(info.height, 76);
  EXPECT_EQ(info.bitDepth, 8);
  EXPECT_EQ(info.chromaFormat, kChroma420);
  // The strides must span the coded width of 104, and 104 / 2 = 52 for chroma, although the
  // reported width is the cropped 102.
  EXPECT_GE(info.strides[0], 104);
  EXPECT_GE(info.strides[1], 52);
  EXPECT_EQ(info.timestamp, 0);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents of both buffers.
  EXPECT_TRUE(pictures[0].planes == PackedPlanes(expected[0]));
}

TEST_F(HevcHandleTest, Copies422WithHalfWidthFullHeightChroma) {
  const std::vector<uint8_t> stream = LoadFixture("still_422_64x48.hevc");
  const auto expected = reference::DecodeStream(stream);
  // Checks the reference first: 4:2:2 at 64 x 48 must give chroma planes of 32 x 48, or the
  // comparison below would prove little.
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_EQ(expected[0].chromaWidth, 32);
  ASSERT_EQ(expected[0].chromaHeight, 48);
  HandlePtr handle(hevcOpen());
  std::vector<Copied> pictures;
  ASSERT_TRUE(Feed(handle.get(), stream, &pictures));
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].info.chromaFormat, kChroma422);
  EXPECT_TRUE(pictures[0].planes == PackedPlanes(expected[0]));
}

TEST_F(HevcHandleTest, EmptyUnitsAreSkipped) {
  const std::vector<uint8_t> stream = LoadFixture("still_420_4slices_256x192.hevc");
  const auto expected = reference::DecodeStream(stream);
  HandlePtr handle(hevcOpen());
  std::vector<Copied> pictures;
  StartCodeSplitter split(stream.data(), stream.size());
  for (UnitSpan unit; split.Next(&unit);) {
    // An empty unit goes in before every real one, so some fall between units of an access unit
    // still being collected. Each must return 0 and leave the collected data intact, which the
    // final plane comparison confirms.
    const int32_t empty = hevcDecode(handle.get(), stream.data(), 0);
    ASSERT_EQ(empty, 0);
    const int32_t r =
        hevcDecode(handle.get(), stream.data() + unit.offset, static_cast<int32_t>(unit.size));
    ASSERT_GE(r, 0);
    Collect(handle.get(), r, &pictures);
  }
  Collect(handle.get(), hevcEndOfBuffer(handle.get(), false), &pictures);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(pictures[0].planes == PackedPlanes(expected[0]));
}

TEST_F(HevcHandleTest, NegativeSizeFailsWithoutMessage) {
  HandlePtr handle(hevcOpen());
  const uint8_t unit[3] = {0x40, 0x01, 0x0C};
  EXPECT_EQ(hevcDecode(handle.get(), unit, -1), -1);
  EXPECT_EQ(hevcDecodeWithFlags(handle.get(), unit, -1, true, true), -1);
}

// A 10-bit picture, then the start of a second one: the second VPS hands the first access
// unit over, which fails.
struct FailureCase {
  const char* name;
  bool withFlags;
  const char* message;
};

// Shown in test output; printing the bytes would read struct padding.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// The same failing stream goes through both entry points, which differ in the message expected on
// stderr. Each name also becomes a test name suffix, so it must be unique and free of spaces or
// punctuation.
const FailureCase kFailureCases[] = {
    {"Silent", false, ""},
    {"WithFlags", true, test::kDecodeErrorMessage},
};

class HevcHandleFailureTest : public test::QuietStderrTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HevcHandleFailureTest, UnsupportedStreamFailsOnce) {
  const FailureCase& c = GetParam();
  const std::vector<uint8_t> stream = LoadFixture("still_420_10bit_64x48.hevc");
  HandlePtr handle(hevcOpen());
  std::vector<int32_t> results;
  // The handle lives across both passes while the splitter starts afresh, so the second VPS
  // follows directly on the first slice.
  for (int copy = 0; copy < 2; ++copy) {
    StartCodeSplitter split(stream.data(), stream.size());
    for (UnitSpan unit; split.Next(&unit);) {
      const uint8_t* bytes = stream.data() + unit.offset;
      const int32_t size = static_cast<int32_t>(unit.size);
      results.push_back(c.withFlags ? hevcDecodeWithFlags(handle.get(), bytes, size, false, false)
                                    : hevcDecode(handle.get(), bytes, size));
    }
  }
  // VPS, SPS, PPS, slice of the first copy; the second copy's VPS fails; its other units are
  // collected again as a new access unit.
  ASSERT_EQ(results.size(), 8u);
  // Index 4 is the second VPS. hevcEndOfBuffer is not called, so the second access unit is never
  // handed over and adds no second failure.
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0, 0, -1, 0, 0, 0}));
  expectedStderr = c.message;
}

INSTANTIATE_TEST_SUITE_P(Variants, HevcHandleFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HevcHandleTest, AllocationFailureWhileCollectingFailsAndRecovers) {
  const std::vector<uint8_t> stream = LoadFixture("still_420_102x76.hevc");
  const auto expected = reference::DecodeStream(stream);
  HandlePtr handle(hevcOpen());
  StartCodeSplitter split(stream.data(), stream.size());
  UnitSpan unit;
  ASSERT_TRUE(split.Next(&unit));
  base::FailAllocationAfter(0);  // the access-unit buffer's first allocation
  // EXPECT rather than ASSERT, so that the reset below runs even if this check fails.
  EXPECT_EQ(hevcDecode(handle.get(), stream.data() + unit.offset, static_cast<int32_t>(unit.size)),
            -1);
  base::FailAllocationAfter(-1);
  std::vector<Copied> pictures;
  // The same handle takes the stream again from its first unit. Exactly one matching picture shows
  // that the failed call left nothing behind that disturbs decoding.
  ASSERT_TRUE(Feed(handle.get(), stream, &pictures));
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(pictures[0].planes == PackedPlanes(expected[0]));
}

TEST_F(HevcHandleTest, OpenFailsCleanlyWhenHandleCannotBeAllocated) {
  // Armed right before hevcOpen so that the handle's own allocation is the one to fail, and
  // disarmed afterwards so that later tests can allocate.
  base::FailAllocationAfter(0);
  EXPECT_EQ(hevcOpen(), nullptr);
  base::FailAllocationAfter(-1);
}

}  // namespace
}  // namespace vellum
