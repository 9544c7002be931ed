// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The bytes an output request needs, for the programs that hand buffers to
// vellumDecodeImage.
#ifndef VELLUM_TESTS_SUPPORT_OUTPUT_BYTES_H_
#define VELLUM_TESTS_SUPPORT_OUTPUT_BYTES_H_

#include <cstddef>
#include <cstdint>

#include "vellum/vellumDecoder.h"

namespace vellum::test {

// Packed pixels, or the planes of the planar layout (4:2:0 planes have the
// size rounded up to even); 1 for a format that writes nothing.
inline size_t OutputBytes(int32_t format, int32_t width, int32_t height, bool chroma444) {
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
      return 1;
  }
}

}  // namespace vellum::test

#endif  // VELLUM_TESTS_SUPPORT_OUTPUT_BYTES_H_
