// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The input readers of `vellum encode` (PNG, JPEG, GIF, Y4M) on arbitrary
// bytes, told apart by their first bytes as the tool tells them. Every frame
// is read twice (the tool reads them again to check its file); each must
// have the size the reader announced, and the metadata blocks must be
// readable. Pictures are limited to 2^22 pixels so that a legitimately large
// claim does not exhaust the fuzzer's memory; the limit itself is part of
// what is exercised.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "encode/gif_input.h"
#include "encode/jpeg_input.h"
#include "encode/png_input.h"
#include "encode/source_reader.h"
#include "encode/y4m_input.h"
#include "fuzz_check.h"

using vellum::fuzz::Check;
using vellum::fuzz::Touch;
namespace t = vellum::tools;

namespace {

void CheckMetadata(const t::SourceMetadata& m) {
  Touch(m.exif.data(), m.exif.size());
  Touch(m.xmp.data(), m.xmp.size());
  Touch(m.icc.data(), m.icc.size());
}

void ReadAll(t::FrameSource* source) {
  const t::SourceInfo& info = source->info();
  Check(info.frames > 0 && info.width > 0 && info.height > 0, "a source without pixels");
  uint64_t pixels = uint64_t{info.width} * info.height;
  CheckMetadata(info.metadata);
  std::string why;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < info.frames; ++k) {
      t::SourceFrame frame;
      if (!source->Next(&frame, &why)) {
        Check(!why.empty(), "a frame refused without a reason");
        return;
      }
      if (info.yuv) {
        uint64_t chroma = info.yuv444 ? uint64_t{frame.yuv.width} * frame.yuv.height
                                      : uint64_t{frame.yuv.width / 2} * (frame.yuv.height / 2);
        Check(frame.yuv.y.size() == uint64_t{frame.yuv.width} * frame.yuv.height &&
                  frame.yuv.u.size() == chroma && frame.yuv.v.size() == chroma &&
                  frame.yuv.width >= info.width && frame.yuv.height >= info.height,
              "Y4M planes of the wrong size");
        Touch(frame.yuv.y.data(), frame.yuv.y.size());
      } else {
        Check(frame.rgba.size() == pixels * 4, "a frame of the wrong size");
        Touch(frame.rgba.data(), frame.rgba.size());
      }
    }
    Check(source->Rewind(&why), "a source that cannot start over");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  t::ReadLimits limits;
  limits.max_pixels = uint64_t{1} << 22;
  std::span<const uint8_t> bytes(data, size);
  std::string why;
  if (t::LooksLikePng(bytes) || t::LooksLikeJpeg(bytes)) {
    t::SourceKind kind = t::SourceKind::kPng;
    uint32_t width = 0;
    uint32_t height = 0;
    t::SourceFrame frame;
    t::SourceMetadata metadata;
    int orientation = 0;
    if (t::ReadPicture(bytes, limits, &kind, &width, &height, &frame, &metadata, &orientation,
                       &why)) {
      Check(frame.rgba.size() == uint64_t{width} * height * 4, "a picture of the wrong size");
      Check(orientation >= 1 && orientation <= 8, "an orientation out of range");
      Touch(frame.rgba.data(), frame.rgba.size());
      CheckMetadata(metadata);
    } else {
      Check(!why.empty(), "a picture refused without a reason");
    }
    return 0;
  }
  std::unique_ptr<t::FrameSource> source;
  std::vector<uint8_t> copy(data, data + size);
  if (t::LooksLikeGif(bytes)) {
    source = t::OpenGifBytes(std::move(copy), limits, &why);
  } else if (t::LooksLikeY4m(bytes)) {
    source = t::OpenY4mBytes(std::move(copy), limits, &why);
  } else {
    return 0;
  }
  if (!source) {
    Check(!why.empty(), "an input refused without a reason");
    return 0;
  }
  ReadAll(source.get());
  return 0;
}
