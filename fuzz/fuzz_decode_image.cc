// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Fuzzes vellumDecodeImage on a context from vellumDecCreate, into output buffers of exactly the
// size the request needs.
//
// Input: five option bytes, then either a container file or, in wrap mode, Annex-B bytes that
// the harness packs into a container (one frame per access unit, the alpha record a copy of
// the colour record) behind a header of its own.
//   byte 0  bits 0-2  output format: kFormats[bits]
//           bits 3-4  request size: 0 the image size, 1 smaller, 2 larger, 3 tiny
//           bit 5     wrap mode
//           bit 6     decode a second frame afterwards, from a prefix of the file
//           bit 7     vellumCanDecode of frame 0 before the first decode
//   byte 1  frame index (low nibble), second frame index (high nibble); 15 stands for -1
//   byte 2, byte 3  request size parameters; byte 3 also sets the prefix length
//   byte 4  bit 0  portable conversion routines instead of the SSE2 ones
// Every input runs twice on fresh handles, the output buffers filled with opposite bytes: both
// runs must give the same results, and every OK decode the same bytes. Only the library's own
// lines may appear on standard output and standard error.
//   wrap mode only, then: header flags (16 bits), width (16 bits), height (16 bits), all LE
// Images above kMaxArea pixels are not decoded, so that each input stays fast.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/decode_context.h"
#include "fuzz_check.h"
#include "image_input.h"
#include "output/convert_table.h"
#include "output_capture.h"
#include "support/exact_buffer.h"
#include "vellum/vellumDecoder.h"

namespace {

using vellum::fuzz::Check;
using vellum::fuzz::kFormats;
using vellum::fuzz::OutputBytes;
using vellum::test::ByteVector;
using vellum::test::ExactBuffer;

constexpr size_t kOptionBytes = 5;
constexpr size_t kWrapBytes = 6;
constexpr int64_t kMaxArea = int64_t{1} << 20;

// A request from the header's size, which may be 0.
void RequestSize(uint8_t mode, uint8_t a, uint8_t b, int32_t headerWidth, int32_t headerHeight,
                 int32_t* w, int32_t* h) {
  const int32_t width = headerWidth > 0 ? headerWidth : 1;
  const int32_t height = headerHeight > 0 ? headerHeight : 1;
  switch (mode) {
    case 0:
      *w = width;
      *h = height;
      break;
    case 1:
      *w = 1 + a % width;
      *h = 1 + b % height;
      break;
    case 2:
      *w = width + 1 + a % width;
      *h = height + 1 + b % height;
      break;
    default:
      *w = 1 + a % 9;
      *h = 1 + b % 9;
      break;
  }
}

int32_t FrameIndex(uint8_t nibble) {
  return nibble == 15 ? -1 : nibble;
}

// What one decode gave: its result and, when it was OK, the output bytes.
struct Outcome {
  int32_t result;
  std::vector<uint8_t> bytes;
};

Outcome DecodeInto(void* handle, const uint8_t* data, int32_t size, int32_t frame, int32_t format,
                   int32_t width, int32_t height, bool chroma444, uint8_t fill) {
  const size_t bytes = OutputBytes(format, width, height, chroma444);
  ExactBuffer pixels(std::vector<uint8_t>(bytes, fill));
  OutputBuffer out = {pixels.data(), 0, width, height, format, -5};
  const int32_t result = vellumDecodeImage(handle, data, size, frame, &out);
  Check(result == 0 || result == 2 || result == 3 || result == 4 || result == 5 || result == 7,
        "result code");
  if (result != 0) Check(out.delayTime == -5, "delay written on failure");
  if (bytes == 1) Check(pixels.data()[0] == fill, "write for a format that writes nothing");
  Outcome outcome = {result, {}};
  if (result == 0 && bytes > 1) outcome.bytes.assign(pixels.data(), pixels.data() + bytes);
  return outcome;
}

struct Request {
  bool canDecodeFirst;
  bool portable;
  int32_t frame;
  int32_t format;
  int32_t width;
  int32_t height;
  bool second;  // a second decode from a prefix of the file
  size_t prefix;
  int32_t secondFrame;
  int32_t secondFormat;
  int32_t secondWidth;
  int32_t secondHeight;
};

// The whole call sequence on a fresh handle, output buffers pre-filled with `fill`; what the
// library prints is checked.
std::vector<Outcome> Run(const ByteVector& file, const ExactBuffer& exact, const Request& q,
                         uint8_t fill) {
  std::vector<Outcome> outcomes;
  vellum::fuzz::OutputCapture capture;
  void* handle = vellumDecCreate(exact.data(), exact.size());
  if (handle) {
    auto* ctx = static_cast<vellum::DecodeContext*>(handle);
    const bool chroma444 = ctx->chroma444 != 0;
    if (q.portable) {
      vellum::CpuFeatures features = {};
      ctx->convertTable = vellum::SelectConvertTable(ctx->chroma444, features);
    }
    if (q.canDecodeFirst) (void)vellumCanDecode(handle, exact.data(), exact.size(), 0);
    outcomes.push_back(DecodeInto(handle, exact.data(), exact.size(), q.frame, q.format, q.width,
                                  q.height, chroma444, fill));
    if (q.second) {
      // A file still arriving: its first bytes only, in a block of their own.
      ExactBuffer part(file, q.prefix);
      outcomes.push_back(DecodeInto(handle, part.data(), part.size(), q.secondFrame, q.secondFormat,
                                    q.secondWidth, q.secondHeight, chroma444, fill));
    }
    vellumDecDestroy(handle);
  }
  capture.CheckOnlyDesignedLines();
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kOptionBytes) return 0;
  const uint8_t options = data[0];
  const uint8_t frames = data[1];
  const uint8_t a = data[2];
  const uint8_t b = data[3];
  const bool portable = (data[4] & 1) != 0;
  const uint8_t* body = data + kOptionBytes;
  const size_t bodySize = size - kOptionBytes;

  ByteVector file;
  if (options & 32) {
    if (bodySize < kWrapBytes) return 0;
    file = vellum::fuzz::PackStream(body, body + kWrapBytes, bodySize - kWrapBytes, false);
  } else {
    file.assign(body, body + bodySize);
  }
  if (file.size() > INT32_MAX) return 0;
  ExactBuffer exact(file);

  HeaderInfo info = {};
  if (vellumParseHeader(exact.data(), exact.size(), &info) != 0) return 0;
  if (static_cast<int64_t>(info.width) * info.height > kMaxArea) return 0;
  Request q = {};
  q.canDecodeFirst = (options & 128) != 0;
  q.portable = portable;
  q.frame = FrameIndex(frames & 15);
  q.format = kFormats[options & 7];
  RequestSize((options >> 3) & 3, a, b, info.width, info.height, &q.width, &q.height);
  q.second = (options & 64) != 0;
  q.prefix = file.size() - file.size() * (b & 7) / 8;
  q.secondFrame = FrameIndex(frames >> 4);
  q.secondFormat = kFormats[(a >> 5) & 7];
  RequestSize(b & 3, b, a, info.width, info.height, &q.secondWidth, &q.secondHeight);

  // The same calls again with the opposite fill: an OK decode wrote every byte it promised.
  const std::vector<Outcome> first = Run(file, exact, q, 0xA7);
  const std::vector<Outcome> again = Run(file, exact, q, 0x58);
  Check(first.size() == again.size(), "creation differs between runs");
  for (size_t i = 0; i < first.size(); ++i) {
    Check(first[i].result == again[i].result, "result differs between runs");
    Check(first[i].bytes == again[i].bytes, "an OK decode left bytes unwritten or differs");
  }
  return 0;
}
