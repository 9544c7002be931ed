// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A picture or animation as `vellum encode` reads it: what the input says
// about itself, and its frames one at a time.
#ifndef VELLUM_TOOLS_ENCODE_SOURCE_IMAGE_H_
#define VELLUM_TOOLS_ENCODE_SOURCE_IMAGE_H_

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "encode/source_metadata.h"

namespace vellum::tools {

// The container holds sizes up to 65535.
inline constexpr uint32_t kMaxSourceDimension = 65535;
// The largest picture read unless --max-pixels says otherwise: 16384 x 16384,
// the size image readers such as libavif open.
inline constexpr uint64_t kDefaultMaxPixels = uint64_t{16384} * 16384;

struct ReadLimits {
  uint64_t max_pixels = kDefaultMaxPixels;
};

// 8-bit planes of one picture, Y then U then V, each tightly packed. The
// luma plane is `width` x `height`; for 4:2:0 both are even and the chroma
// planes are half as wide and half as high.
struct Planes {
  uint32_t width = 0;
  uint32_t height = 0;
  bool chroma444 = false;
  std::vector<uint8_t> y;
  std::vector<uint8_t> u;
  std::vector<uint8_t> v;

  uint32_t ChromaWidth() const { return chroma444 ? width : width / 2; }
  uint32_t ChromaHeight() const { return chroma444 ? height : height / 2; }
};

enum class SourceKind { kPng, kJpeg, kGif, kY4m };

struct SourceFrame {
  std::vector<uint8_t> rgba;  // width x height pixels, R G B A (picture inputs)
  Planes yuv;                 // Y4M inputs: the file's planes, padded to even for 4:2:0
  uint16_t delay = 0;         // in 1/100 s
  bool has_delay = false;     // the input gave a delay for this frame
};

struct SourceInfo {
  SourceKind kind = SourceKind::kPng;
  uint32_t width = 0;  // upright, after any EXIF orientation
  uint32_t height = 0;
  size_t frames = 0;
  bool has_alpha = false;  // some pixel of some frame has alpha below 255
  bool yuv = false;        // frames hold planes (Y4M) rather than RGBA
  bool yuv444 = false;
  bool yuv_full_range = false;
  std::vector<std::array<uint8_t, 3>> palette;  // a GIF's global colour table
  SourceMetadata metadata;
  // What was done to the input on its way, for the report line (e.g. "EXIF
  // orientation 6 applied").
  std::vector<std::string> notes;
};

// The frames of an input, read in order; Rewind starts over (the tool reads
// them a second time to compare the decoded file with them).
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  const SourceInfo& info() const { return info_; }
  // Reads the next of info().frames frames.
  [[nodiscard]] virtual bool Next(SourceFrame* frame, std::string* why) = 0;
  [[nodiscard]] virtual bool Rewind(std::string* why) = 0;

 protected:
  SourceInfo info_;
};

// A source read from a stream it owns and closes, with the bytes behind the
// stream when it reads memory.
class StreamSource : public FrameSource {
 public:
  StreamSource(std::FILE* file, std::vector<uint8_t> bytes, const ReadLimits& limits)
      : file_(file), bytes_(std::move(bytes)), limits_(limits) {}
  ~StreamSource() override { (void)std::fclose(file_); }
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  // Reads what the source needs to know before its first frame.
  [[nodiscard]] virtual bool Open(std::string* why) = 0;

 protected:
  std::FILE* file_;
  std::vector<uint8_t> bytes_;
  ReadLimits limits_;
};

// Opens a Source (a StreamSource constructed from a stream, the bytes it reads when they
// are in memory, and the limits) over `file`, or over `bytes` when file is
// null; the source closes the stream. On failure *why says why; empty bytes
// give `empty_reason`.
template <typename Source>
std::unique_ptr<FrameSource> OpenStreamSource(std::FILE* file, std::vector<uint8_t> bytes,
                                              const ReadLimits& limits, const char* empty_reason,
                                              std::string* why) {
  if (file == nullptr) {
    // The vector's buffer does not move with the vector.
    file = bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr) {
      *why = empty_reason;
      return nullptr;
    }
  }
  auto source = std::make_unique<Source>(file, std::move(bytes), limits);
  if (!source->Open(why)) {
    return nullptr;
  }
  return source;
}

const char* SourceKindName(SourceKind kind);

// Checks a picture size against the container's and `limits`' bounds; on
// failure *why says what is wrong and names --max-pixels where it applies.
[[nodiscard]] bool CheckSourceSize(uint64_t width, uint64_t height, const ReadLimits& limits,
                                   std::string* why);

// True when some alpha byte of `rgba` is below 255.
[[nodiscard]] bool HasAlpha(std::span<const uint8_t> rgba);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_SOURCE_IMAGE_H_
