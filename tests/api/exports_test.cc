// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The guards of the exports: null handles and out pointers, bad requests,
// negative sizes and frame indices give their codes before any worker runs,
// write nothing they should not, and leave the decoder context as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "decode_context.h"
#include "support/container_writer.h"
#include "support/exact_buffer.h"
#include "vellum/vellumDecoder.h"

namespace vellum {
namespace {

using test::ContainerWriter;
using test::ExactBuffer;
using test::HeaderFacts;

// An animation of three frames (the payloads are never decoded here) with
// an info record after the last one; the header is first, so the colour
// table can be read.
test::ByteVector AnimationFile() {
  HeaderFacts facts = HeaderFacts::Animated(16, 16, 3);
  facts.colors = {1, 2, 3};
  ContainerWriter w;
  w.Header(facts);
  // The second argument is the frame's delay: 20, 21 and 22 for frames 0 to 2. Distinct values let
  // the closing check of the test tell which frame was read.
  for (int k = 0; k < 3; ++k) w.Frame(test::Payload(8), static_cast<uint16_t>(20 + k));
  w.Info(0x0100, {0xAB});
  return w.Bytes();
}

// Each test gets its own file bytes and a decoder context created from them. file_ is a member, so
// the bytes exist before SetUp runs and outlive the destroy call in TearDown. A fatal failure in
// SetUp keeps the test body from running with a null handle.
class ExportGuards : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = vellumDecCreate(file_.data(), file_.size());
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override { vellumDecDestroy(handle_); }

  ExactBuffer file_{AnimationFile()};
  void* handle_ = nullptr;
};

// Differs from the -1 a refused delay query stores and from the file's delays of 20 to 22, so an
// overwritten field shows up.
constexpr int32_t kUntouched = 0x5A5A5A5A;

TEST_F(ExportGuards, RefusedCallsWriteNothingAndLeaveTheContextAlone) {
  // The out arguments of one call, filled with marker values. The pointers refer to members of the
  // same object, so it is handed on by reference; a copy would still point into the original.
  struct Outs {
    uint8_t pixel[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Filled by position: the pixel pointer comes first and delayTime last, so the marker lands in
    // the field that is compared after the call.
    OutputBuffer out{pixel, 0, 1, 1, VELLUM_OUT_RGBA, kUntouched};
    int32_t delay = kUntouched;
    ColorMap* map = reinterpret_cast<ColorMap*>(&delay);  // any recognisable non-null value
    uint8_t* info = reinterpret_cast<uint8_t*>(&delay);
    int32_t infoSize = kUntouched;
  };
  struct Case {
    const char* name;
    // Takes the handle and file as arguments, so a case can ignore the fixture's handle and pass
    // null instead.
    std::function<int32_t(void* handle, const ExactBuffer& file, Outs& o)> call;
    int32_t expected;
    const char* printed;  // on standard output
    bool delayWritten;    // *delay becomes -1
  };
  // Sets the size in the case's own record and returns its address, which is valid only as long as
  // that Outs object.
  const auto request = [](Outs& o, int32_t width, int32_t height) {
    o.out.width = width;
    o.out.height = height;
    return &o.out;
  };
  // Each case spoils one argument and keeps the others usable, so the code returned can be traced
  // to that one guard. Negative sizes expect VELLUM_ERR_SHORT_DATA; the other refusals expect
  // VELLUM_ERR_INVALID.
  const Case cases[] = {
      {"decode: null handle",
       [&](void*, const ExactBuffer& f, Outs& o) {
         return vellumDecodeImage(nullptr, f.data(), f.size(), 0, request(o, 1, 1));
       },
       VELLUM_ERR_INVALID, "", false},
      {"decode: null output record",
       [](void* h, const ExactBuffer& f, Outs&) {
         return vellumDecodeImage(h, f.data(), f.size(), 0, nullptr);
       },
       VELLUM_ERR_INVALID, "", false},
      {"decode: width 0",
       [&](void* h, const ExactBuffer& f, Outs& o) {
         return vellumDecodeImage(h, f.data(), f.size(), 0, request(o, 0, 1));
       },
       VELLUM_ERR_INVALID, "", false},
      {"decode: negative height",
       [&](void* h, const ExactBuffer& f, Outs& o) {
         return vellumDecodeImage(h, f.data(), f.size(), 0, request(o, 1, -1));
       },
       VELLUM_ERR_INVALID, "", false},
      {"decode: height above 65535",
       [&](void* h, const ExactBuffer& f, Outs& o) {
         // 65536 is the first height past the limit of 65535.
         return vellumDecodeImage(h, f.data(), f.size(), 0, request(o, 1, 65536));
       },
       VELLUM_ERR_INVALID, "", false},
      {"decode: null data",
       [&](void* h, const ExactBuffer&, Outs& o) {
         // The size stays positive, so the null pointer is the only reason to refuse. This case
         // and the next expect a printed line; the other refusals must be silent.
         return vellumDecodeImage(h, nullptr, 100, 0, request(o, 1, 1));
       },
       VELLUM_ERR_INVALID, "pData or pOutBuf is null\n", false},
      {"decode: null pixel buffer",
       [&](void* h, const ExactBuffer& f, Outs& o) {
         OutputBuffer* out = request(o, 1, 1);
         out->pOutBuf = nullptr;
         return vellumDecodeImage(h, f.data(), f.size(), 0, out);
       },
       VELLUM_ERR_INVALID, "pData or pOutBuf is null\n", false},
      {"colour map: null handle",
       [](void*, const ExactBuffer& f, Outs& o) {
         return vellumGetColorMap(nullptr, f.data(), f.size(), &o.map);
       },
       VELLUM_ERR_INVALID, "", false},
      {"colour map: null out pointer",
       [](void* h, const ExactBuffer& f, Outs&) {
         return vellumGetColorMap(h, f.data(), f.size(), nullptr);
       },
       VELLUM_ERR_INVALID, "", false},
      {"colour map: negative size",
       [](void* h, const ExactBuffer& f, Outs& o) {
         return vellumGetColorMap(h, f.data(), -1, &o.map);
       },
       VELLUM_ERR_SHORT_DATA, "", false},
      {"delay: null handle",
       [](void*, const ExactBuffer& f, Outs& o) {
         return vellumGetDelayTime(nullptr, f.data(), f.size(), 0, &o.delay);
       },
       VELLUM_ERR_INVALID, "", false},
      {"delay: null delay pointer",
       [](void* h, const ExactBuffer& f, Outs&) {
         return vellumGetDelayTime(h, f.data(), f.size(), 0, nullptr);
       },
       VELLUM_ERR_INVALID, "", false},
      {"delay: negative frame",
       [](void* h, const ExactBuffer& f, Outs& o) {
         // Handle and delay pointer are both good here, so the refusal is expected to store -1 in
         // the delay as well as return its code.
         return vellumGetDelayTime(h, f.data(), f.size(), -1, &o.delay);
       },
       VELLUM_ERR_INVALID, "", true},
      {"delay: negative size",
       [](void* h, const ExactBuffer& f, Outs& o) {
         // A size of -5 cannot be mistaken for the -1 expected in the delay.
         return vellumGetDelayTime(h, f.data(), -5, 0, &o.delay);
       },
       VELLUM_ERR_SHORT_DATA, "", true},
      {"can decode: null handle",
       [](void*, const ExactBuffer& f, Outs&) {
         return vellumCanDecode(nullptr, f.data(), f.size(), 0);
       },
       VELLUM_ERR_INVALID, "", false},
      {"can decode: negative frame",
       [](void* h, const ExactBuffer& f, Outs&) {
         return vellumCanDecode(h, f.data(), f.size(), -1);
       },
       VELLUM_ERR_INVALID, "", false},
      {"can decode: negative size",
       [](void* h, const ExactBuffer& f, Outs&) { return vellumCanDecode(h, f.data(), -1, 0); },
       VELLUM_ERR_SHORT_DATA, "", false},
      {"info: null handle",
       [](void*, const ExactBuffer& f, Outs& o) {
         // 0x0100 is the type of the record AnimationFile writes, so the request itself matches
         // something in the file.
         return vellumGetAdditionalInfo(nullptr, f.data(), f.size(), 0x0100, &o.info, &o.infoSize);
       },
       VELLUM_ERR_INVALID, "", false},
      {"info: null data pointer",
       [](void* h, const ExactBuffer& f, Outs& o) {
         return vellumGetAdditionalInfo(h, f.data(), f.size(), 0x0100, nullptr, &o.infoSize);
       },
       VELLUM_ERR_INVALID, "", false},
      {"info: null size pointer",
       [](void* h, const ExactBuffer& f, Outs& o) {
         return vellumGetAdditionalInfo(h, f.data(), f.size(), 0x0100, &o.info, nullptr);
       },
       VELLUM_ERR_INVALID, "", false},
      {"header: null record",
       [](void*, const ExactBuffer& f, Outs&) {
         return vellumParseHeader(f.data(), f.size(), nullptr);
       },
       VELLUM_ERR_INVALID, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A bytewise snapshot of the DecodeContext behind the handle. It covers the object's own
    // members, including pointer values, but not memory those pointers lead to.
    std::array<unsigned char, sizeof(DecodeContext)> before;
    std::memcpy(before.data(), handle_, before.size());
    // Built anew for each case, so a write made by one call cannot show up in the checks of the
    // next.
    Outs o;
    ColorMap* const mapBefore = o.map;
    uint8_t* const infoBefore = o.info;
    // The capture has to end before the next turn starts another, so the result is checked with
    // EXPECT, which carries on after a mismatch, and not with ASSERT.
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.call(handle_, file_, o), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(0, std::memcmp(before.data(), handle_, before.size())) << "the context changed";
    EXPECT_EQ(o.pixel[0], 0xEE);
    EXPECT_EQ(o.out.delayTime, kUntouched);
    // For a negative frame the marker must have become -1; for a null handle it must still be
    // 0x5A5A5A5A.
    EXPECT_EQ(o.delay, c.delayWritten ? -1 : kUntouched);
    EXPECT_EQ(o.map, mapBefore);
    EXPECT_EQ(o.info, infoBefore);
    EXPECT_EQ(o.infoSize, kUntouched);
  }

  // The handle still works afterwards.
  int32_t delay = 0;
  // Frame 2 was written with 20 + 2, hence 22. The variable starts at 0, so the match proves that
  // the successful call stored the value.
  EXPECT_EQ(vellumGetDelayTime(handle_, file_.data(), file_.size(), 2, &delay), VELLUM_OK);
  EXPECT_EQ(delay, 22);
}

}  // namespace
}  // namespace vellum
