// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A picture or animation as read from an input file of `vellum encode`.
#ifndef VELLUM_TOOLS_ENCODE_SOURCE_IMAGE_H_
#define VELLUM_TOOLS_ENCODE_SOURCE_IMAGE_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vellum::tools {

// Limits of the readers: the container holds sizes up to 65535, and the
// decoded frames of one input (RGBA, 4 bytes a pixel) stay below 2 GiB.
inline constexpr uint32_t kMaxSourceDimension = 65535;
inline constexpr uint64_t kMaxSourceBytes = uint64_t{1} << 31;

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

struct SourceImage {
  SourceKind kind = SourceKind::kPng;
  uint32_t width = 0;
  uint32_t height = 0;
  bool has_alpha = false;  // some pixel of some frame has alpha below 255
  bool yuv = false;        // frames hold planes (Y4M) rather than RGBA
  bool yuv_full_range = false;
  std::vector<std::array<uint8_t, 3>> palette;  // a GIF's global colour table
  std::vector<SourceFrame> frames;
};

const char* SourceKindName(SourceKind kind);

// Checks a picture size against the readers' limits for `frames` frames of
// RGBA; on failure *why says what is wrong.
[[nodiscard]] bool CheckSourceSize(uint64_t width, uint64_t height, uint64_t frames,
                                   std::string* why);

// Sets has_alpha from the frames' alpha bytes.
void NoteAlpha(SourceImage* image);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_SOURCE_IMAGE_H_
