// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// OutputTarget: what the output stage writes a picture into and how. The
// caller's request of the current decode, the header facts that shape the
// picture, the conversion routines chosen at set-up and whether the picture
// at hand is the alpha-plane picture.
#ifndef VELLUM_OUTPUT_OUTPUT_TARGET_H_
#define VELLUM_OUTPUT_OUTPUT_TARGET_H_

#include <cstdint>

#include "output/convert_routines.h"

namespace vellum {

struct OutputTarget {
  // The request of the current decode.
  int32_t outWidth;
  int32_t outHeight;
  int32_t outFormat;   // OutputFormat; 1 at creation
  uint8_t* outPixels;  // caller's buffer during one decode call
  // Header facts.
  int32_t codedWidth;   // image width from the header
  int32_t codedHeight;  // image height from the header
  int32_t chroma444;    // header flag bit 7
  int32_t rgbPlanes;    // header flag bit 8
  int32_t fullRange;    // header flag bit 9
  ConvertTable convertTable;
  // 1 while the picture being written is an alpha-plane picture: it fills
  // the alpha bytes of the 4-byte formats and leaves other formats alone.
  int32_t alphaPicture;
};

}  // namespace vellum

#endif  // VELLUM_OUTPUT_OUTPUT_TARGET_H_
