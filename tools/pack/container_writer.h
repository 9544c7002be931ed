// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Serialises an image description into the bytes of a VELLUM file.
#ifndef VELLUM_TOOLS_PACK_CONTAINER_WRITER_H_
#define VELLUM_TOOLS_PACK_CONTAINER_WRITER_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vellum::tools {

// One frame: the colour stream and, for images with an alpha plane, the
// alpha stream. The spans point at bytes the caller keeps alive.
struct PackFrame {
  std::span<const uint8_t> colour;
  std::span<const uint8_t> alpha;  // empty when the image has no alpha plane
  uint16_t delay = 0;              // animated images only
};

// An additional-info record; `after_frame` -1 puts it right after the image
// header, k after frame k's records.
struct PackInfo {
  uint16_t tag = 0;
  std::span<const uint8_t> body;
  int32_t after_frame = -1;
};

struct PackImage {
  uint32_t width = 0;
  uint32_t height = 0;
  bool animated = false;
  bool alpha = false;
  bool chroma444 = false;
  bool rgb_planes = false;
  bool full_range = false;
  std::vector<std::array<uint8_t, 3>> colors;  // animated images only
  std::vector<PackFrame> frames;
  std::vector<PackInfo> infos;  // in file order among records at the same place
};

// The header's 24-bit flags for `image` of `frame_count` frames: flagsLow
// holds the frame count of a still image and 0 for an animation.
[[nodiscard]] uint32_t HeaderFlags(const PackImage& image, size_t frame_count);

// The bytes that open the file of `image` with `frame_count` frames: the
// magic, the image header (with the colour table) and the info records that
// go right after it. image.frames is not read. Checks nothing.
[[nodiscard]] std::vector<uint8_t> FileHead(const PackImage& image, size_t frame_count);

// An info record placed after the image header: tag, length and body.
[[nodiscard]] std::vector<uint8_t> InfoRecordBytes(uint16_t tag, std::span<const uint8_t> body);

// The fixed part of a frame record whose `size` bytes of HEVC follow it;
// `with_delay` for the colour records of an animation.
[[nodiscard]] std::vector<uint8_t> FrameRecordHead(size_t size, bool with_delay, uint16_t delay);

// Writes the file for `image` to *out. Refuses, with a reason in *why, what
// the decoder would reject or misread: sizes outside 1..65535, no frames or
// more than 15 (still) or 65535 (animated), colour planes without 4:4:4, alpha streams on some
// frames only, colours or non-zero delays in a still image, more than 256 colours, an empty stream
// or one from 2^31 bytes, an info record with tag 0xFFE0, an empty body, a body above 65535 bytes
// or a frame that does not exist, and a file above 2^31 - 1 bytes.
[[nodiscard]] bool WriteContainer(const PackImage& image, std::vector<uint8_t>* out,
                                  std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_PACK_CONTAINER_WRITER_H_
