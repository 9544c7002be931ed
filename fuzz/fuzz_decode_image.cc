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
//   wrap mode only, then: header flags (16 bits), width (16 bits), height (16 bits), all LE
// Images above kMaxArea pixels are not decoded, so that each input stays fast.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/decode_context.h"
#include "codec/access_unit_boundary.h"
#include "codec/start_code_split.h"
#include "fuzz_check.h"
#include "output/convert_table.h"
#include "support/container_writer.h"
#include "support/exact_buffer.h"
#include "vellumDecoder.h"

namespace {

using vellum::fuzz::Check;
using vellum::test::ByteVector;
using vellum::test::ContainerWriter;
using vellum::test::ExactBuffer;
using vellum::test::HeaderFacts;

constexpr size_t kOptionBytes = 5;
constexpr size_t kWrapBytes = 6;
constexpr int64_t kMaxArea = int64_t{1} << 20;
// VELLUM_OUT_* values and two that write nothing.
constexpr int32_t kFormats[8] = {0, 1, 2, 3, 4, 6, 5, -1};

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The access units of an Annex-B stream, each with its start codes.
std::vector<ByteVector> AccessUnits(const uint8_t* stream, size_t size) {
  std::vector<ByteVector> units;
  if (size == 0) return units;
  vellum::StartCodeSplitter split(stream, size);
  ByteVector current;
  bool haveVcl = false;
  size_t from = 0;
  for (vellum::UnitSpan unit; split.Next(&unit);) {
    const vellum::NalUnitKind kind = vellum::ClassifyNalUnit(stream + unit.offset, unit.size);
    // From the end of the unit before: this unit's start code and bytes.
    const size_t to = unit.offset + unit.size;
    if (vellum::BeginsAccessUnit(kind, haveVcl)) {
      units.push_back(current);
      current.clear();
      haveVcl = false;
    }
    current.insert(current.end(), stream + from, stream + to);
    from = to;
    haveVcl = haveVcl || kind.vcl;
  }
  current.insert(current.end(), stream + from, stream + size);
  units.push_back(current);
  return units;
}

ByteVector Wrap(const uint8_t* wrap, const uint8_t* stream, size_t size) {
  const uint32_t flags = Le16(wrap);
  HeaderFacts facts;
  facts.flags = flags;
  facts.width = Le16(wrap + 2);
  facts.height = Le16(wrap + 4);
  const std::vector<ByteVector> units = AccessUnits(stream, size);
  facts.frameCount = static_cast<uint16_t>(units.size());
  ContainerWriter writer;
  writer.Header(facts);
  uint16_t delay = 0;
  for (const ByteVector& unit : units) {
    writer.Frame(unit, delay++);
    if (flags & vellum::test::kFlagAlpha) writer.Alpha(unit);
  }
  return writer.Bytes();
}

// Bytes a request needs: packed pixels, or the planes of the planar layout.
size_t OutputBytes(int32_t format, int32_t width, int32_t height, bool chroma444) {
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  switch (format) {
    case VELLUM_OUT_YUV_PLANAR: {
      if (chroma444) return 3 * w * h;
      const size_t ew = w + (w & 1);
      const size_t eh = h + (h & 1);
      return ew * eh + 2 * (ew / 2) * (eh / 2);
    }
    case VELLUM_OUT_RGB24:
    case VELLUM_OUT_BGR24:
      return 3 * w * h;
    case VELLUM_OUT_RGBA:
    case VELLUM_OUT_BGRA:
    case VELLUM_OUT_RGBA_PREMULTIPLIED:
      return 4 * w * h;
    default:
      return 1;  // nothing may be written
  }
}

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

void DecodeInto(void* handle, const uint8_t* data, int32_t size, int32_t frame, int32_t format,
                int32_t width, int32_t height, bool chroma444) {
  const size_t bytes = OutputBytes(format, width, height, chroma444);
  ExactBuffer pixels(std::vector<uint8_t>(bytes, 0xA7));
  OutputBuffer out = {pixels.data(), 0, width, height, format, -5};
  const int32_t result = vellumDecodeImage(handle, data, size, frame, &out);
  Check(result == 0 || result == 2 || result == 3 || result == 4 || result == 5 || result == 7,
        "result code");
  if (result != 0) Check(out.delayTime == -5, "delay written on failure");
  if (bytes == 1) Check(pixels.data()[0] == 0xA7, "write for a format that writes nothing");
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
    file = Wrap(body, body + kWrapBytes, bodySize - kWrapBytes);
  } else {
    file.assign(body, body + bodySize);
  }
  if (file.size() > INT32_MAX) return 0;
  ExactBuffer exact(file);

  HeaderInfo info = {};
  if (vellumParseHeader(exact.data(), exact.size(), &info) != 0) return 0;
  if (static_cast<int64_t>(info.width) * info.height > kMaxArea) return 0;
  void* handle = vellumDecCreate(exact.data(), exact.size());
  if (!handle) return 0;
  auto* ctx = static_cast<vellum::DecodeContext*>(handle);
  const bool chroma444 = ctx->chroma444 != 0;
  if (portable) {
    vellum::CpuFeatures features = {};
    ctx->convertTable = vellum::SelectConvertTable(ctx->chroma444, features);
  }

  const int32_t format = kFormats[options & 7];
  int32_t w = 0;
  int32_t h = 0;
  RequestSize((options >> 3) & 3, a, b, info.width, info.height, &w, &h);
  if (options & 128) (void)vellumCanDecode(handle, exact.data(), exact.size(), 0);
  DecodeInto(handle, exact.data(), exact.size(), FrameIndex(frames & 15), format, w, h, chroma444);
  if (options & 64) {
    // A file still arriving: its first bytes only, in a block of their own.
    const size_t prefix = file.size() - file.size() * (b & 7) / 8;
    ExactBuffer part(file, prefix);
    RequestSize(b & 3, b, a, info.width, info.height, &w, &h);
    DecodeInto(handle, part.data(), part.size(), FrameIndex(frames >> 4), kFormats[(a >> 5) & 7], w,
               h, chroma444);
  }
  vellumDecDestroy(handle);
  return 0;
}
