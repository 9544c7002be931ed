// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Checks of the HEVC streams that `vellum pack` puts into frame records,
// against the header they will be decoded under.
#ifndef VELLUM_TOOLS_PACK_PACK_CHECKS_H_
#define VELLUM_TOOLS_PACK_PACK_CHECKS_H_

#include <cstddef>
#include <string>

#include "pack/container_writer.h"

namespace vellum::tools {

struct StreamProblem {
  size_t frame = 0;
  bool alpha = false;  // the frame's alpha stream rather than its colour stream
  std::string what;    // e.g. "pictures are 320x240, the image needs 322x242 ..."
};

// Picture size the decoder expects in the streams of an image of
// width x height: 4:2:0 pictures are rounded up to even sizes.
struct PictureSize {
  uint32_t width;
  uint32_t height;
};
[[nodiscard]] PictureSize ExpectedPictureSize(uint32_t width, uint32_t height, bool chroma444);

// Every record must hold exactly one picture of layer 0, and every SPS in it
// must give 8-bit pictures of the header's chroma layout and of the expected
// size that are output without reordering (the decoder delivers each
// record's picture during that record's decode). Frame 0's colour record
// must be a self-contained intra picture (VPS, SPS and PPS ahead of an IRAP
// picture); with an alpha plane every record must be, because colour and
// alpha pictures pass through one decoder in turn. Returns false and fills
// *problem for the first record that fails.
[[nodiscard]] bool CheckStreams(const PackImage& image, StreamProblem* problem);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_PACK_PACK_CHECKS_H_
