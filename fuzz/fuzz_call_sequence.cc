// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Fuzzes long call sequences on one image: decodes of any frame in any order and format, the
// walks, and destroying and re-creating the handle on a buffer that grows as a file arrives.
//
// Input: the header (flags, width, height: 16 bits each, LE), kOps operations of two bytes,
// then Annex-B bytes cut into access units: one per frame record, and with an alpha plane the
// next access unit as the frame's alpha record, so colour and alpha are independent streams.
//   op byte  bits 0-2  0-3 decode, 4 vellumCanDecode, 5 vellumGetDelayTime,
//                      6 grow the buffer, 7 grow the buffer and re-create the handle
//            bits 3-5  decode: output format kFormats[bits]
//            bits 6-7  decode: request size: the image size, half, a quarter, 3 x 3
//   arg byte           frame index (low nibble, 15 stands for -1), or how far the buffer grows;
//                      decode: bit 4 portable conversion routines
// Checks: the same decode request gives the same result and bytes whenever it is repeated
// over the same bytes, after whatever calls came between; the whole sequence run again with
// output buffers of the opposite fill gives the same results and bytes (an OK decode wrote
// every byte); the walks answer the same; only the library's own lines are printed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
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
using vellum::test::ByteVector;
using vellum::test::ExactBuffer;

constexpr size_t kHeaderBytes = 6;
constexpr size_t kOps = 12;
constexpr int64_t kMaxArea = int64_t{1} << 18;

int32_t FrameIndex(uint8_t arg) {
  return (arg & 15) == 15 ? -1 : arg & 15;
}

// What each call of a run gave, in order.
struct Answer {
  int32_t result;
  int32_t value;  // the delay of vellumGetDelayTime
  std::vector<uint8_t> bytes;
  bool operator==(const Answer&) const = default;
};

std::vector<Answer> Run(const ByteVector& file, const uint8_t* ops, uint8_t fill) {
  std::vector<Answer> answers;
  vellum::fuzz::OutputCapture capture;
  size_t available = file.size() / 2;
  ExactBuffer buffer(file, available);
  void* handle = vellumDecCreate(buffer.data(), buffer.size());
  // Decode requests answered OK so far over the current bytes: (frame, format, size mode,
  // portable) -> bytes.
  std::map<std::tuple<int32_t, int32_t, int, bool>, std::vector<uint8_t>> seen;
  for (size_t i = 0; i < kOps; ++i) {
    const uint8_t op = ops[2 * i];
    const uint8_t arg = ops[2 * i + 1];
    Answer answer = {-100, 0, {}};
    const int kind = op & 7;
    if (kind >= 6) {
      const size_t grown = available + (file.size() - available) * (arg + 1u) / 256u;
      if (grown != available) {
        available = grown;
        buffer = ExactBuffer(file, available);
        seen.clear();  // a frame may now be complete
      }
      if (kind == 7) {
        vellumDecDestroy(handle);
        handle = vellumDecCreate(buffer.data(), buffer.size());
      }
      answer.result = handle ? 0 : -1;
    } else if (handle && kind == 4) {
      answer.result = vellumCanDecode(handle, buffer.data(), buffer.size(), FrameIndex(arg));
    } else if (handle && kind == 5) {
      answer.value = 12345;
      answer.result =
          vellumGetDelayTime(handle, buffer.data(), buffer.size(), FrameIndex(arg), &answer.value);
    } else if (handle) {
      auto* ctx = static_cast<vellum::DecodeContext*>(handle);
      const bool portable = (arg & 16) != 0;
      vellum::CpuFeatures features = {};
      ctx->convertTable = portable ? vellum::SelectConvertTable(ctx->chroma444, features)
                                   : vellum::ConvertTableForProcessor(ctx->chroma444);
      const int32_t format = vellum::fuzz::kFormats[(op >> 3) & 7];
      const int mode = op >> 6;
      const int32_t divisor[4] = {1, 2, 4, 0};
      const int32_t w = mode == 3 ? 3 : std::max(1, ctx->codedWidth / divisor[mode]);
      const int32_t h = mode == 3 ? 3 : std::max(1, ctx->codedHeight / divisor[mode]);
      const size_t bytes = vellum::fuzz::OutputBytes(format, w, h, ctx->chroma444 != 0);
      ExactBuffer pixels(std::vector<uint8_t>(bytes, fill));
      OutputBuffer out = {pixels.data(), 0, w, h, format, 0};
      const int32_t frame = FrameIndex(arg);
      answer.result = vellumDecodeImage(handle, buffer.data(), buffer.size(), frame, &out);
      if (bytes == 1) Check(pixels.data()[0] == fill, "write for a format that writes nothing");
      if (answer.result == 0 && bytes > 1) {
        answer.bytes.assign(pixels.data(), pixels.data() + bytes);
        answer.value = out.delayTime;
        const auto key = std::make_tuple(frame, format, mode, portable);
        auto it = seen.find(key);
        if (it != seen.end()) {
          Check(it->second == answer.bytes, "the same request gave other bytes after other calls");
        } else {
          seen.emplace(key, answer.bytes);
        }
      }
    }
    answers.push_back(std::move(answer));
  }
  vellumDecDestroy(handle);
  capture.CheckOnlyDesignedLines();
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes + 2 * kOps) return 0;
  const uint8_t* ops = data + kHeaderBytes;
  const uint8_t* stream = ops + 2 * kOps;
  const ByteVector file =
      vellum::fuzz::PackStream(data, stream, size - kHeaderBytes - 2 * kOps, true);
  if (file.size() > INT32_MAX) return 0;
  HeaderInfo info = {};
  {
    ExactBuffer exact(file);
    if (vellumParseHeader(exact.data(), exact.size(), &info) != 0) return 0;
  }
  if (static_cast<int64_t>(info.width) * info.height > kMaxArea) return 0;
  const std::vector<Answer> first = Run(file, ops, 0xA7);
  const std::vector<Answer> again = Run(file, ops, 0x58);
  Check(first == again, "a run with the opposite fill answered otherwise");
  return 0;
}
