// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// RGB to BT.601 YUV in integer arithmetic (coefficients scaled by 256), and
// the alpha plane.
#include "encode/picture_planes.h"

#include <algorithm>

namespace vellum::tools {

namespace {

// Turns rows of interleaved pixels into three separate planes, for colour or for alpha. Allocate
// sizes the planes to the padded picture, and the loops then run over that padded size, fetching
// through PixelRows::Clamped so that the padding is filled without a separate pass. Colour goes
// through ToYuv, which leaves chroma unrounded so that a block can be summed before its single
// rounding.
uint8_t Clamp(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Y, and U and V before the final shift (scaled by 256, centred on 0).
struct Yuv {
  int y;
  int u;
  int v;
};

Yuv ToYuv(const uint8_t* p, bool full) {
  int r = p[0];
  int g = p[1];
  int b = p[2];
  if (full) {
    return {(77 * r + 150 * g + 29 * b + 128) >> 8, -43 * r - 85 * g + 128 * b,
            128 * r - 107 * g - 21 * b};
  }
  // The luma weights sum to 220, so white gives (56100 + 128) >> 8 = 219, plus 16 = 235. Each
  // chroma row sums to 0, so any grey gives exactly 0 here and 128 in the plane.
  return {((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, -38 * r - 74 * g + 112 * b,
          112 * r - 94 * g - 18 * b};
}

Planes Allocate(uint32_t width, uint32_t height, bool chroma444) {
  Planes p;
  p.chroma444 = chroma444;
  p.width = PaddedSize(width, chroma444);
  p.height = PaddedSize(height, chroma444);
  p.y.resize(static_cast<size_t>(p.width) * p.height);
  size_t chroma = static_cast<size_t>(p.ChromaWidth()) * p.ChromaHeight();
  p.u.resize(chroma);
  p.v.resize(chroma);
  return p;
}

}  // namespace

// Width and height must not be 0, or the subtraction wraps and nothing is clamped.
const uint8_t* PixelRows::Clamped(uint32_t x, uint32_t y) const {
  x = std::min(x, width - 1);
  y = std::min(y, height - 1);
  return data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytes_per_pixel;
}

// For 4:2:0, 5 becomes 6 and 6 stays 6.
uint32_t PaddedSize(uint32_t size, bool chroma444) {
  return chroma444 ? size : (size + 1) & ~1u;
}

Planes ColourPlanes(const PixelRows& pixels, bool chroma444, PlaneCoding coding) {
  Planes p = Allocate(pixels.width, pixels.height, chroma444);
  // One index serves all three planes, so chroma444 must be true here: smaller chroma planes would
  // be overrun.
  if (coding == PlaneCoding::kRgb) {
    for (uint32_t y = 0; y < p.height; ++y) {
      for (uint32_t x = 0; x < p.width; ++x) {
        const uint8_t* px = pixels.Clamped(x, y);
        size_t i = static_cast<size_t>(y) * p.width + x;
        p.y[i] = px[0];
        p.u[i] = px[1];
        p.v[i] = px[2];
      }
    }
    return p;
  }
  bool full = coding == PlaneCoding::kYuvFullRange;
  int step = chroma444 ? 1 : 2;
  for (uint32_t cy = 0; cy < p.ChromaHeight(); ++cy) {
    for (uint32_t cx = 0; cx < p.ChromaWidth(); ++cx) {
      int u = 0;
      int v = 0;
      for (int dy = 0; dy < step; ++dy) {
        for (int dx = 0; dx < step; ++dx) {
          uint32_t x = cx * static_cast<uint32_t>(step) + static_cast<uint32_t>(dx);
          uint32_t y = cy * static_cast<uint32_t>(step) + static_cast<uint32_t>(dy);
          Yuv c = ToYuv(pixels.Clamped(x, y), full);
          // Luma is written from inside the chroma loop; the padded size is a multiple of step, so
          // each luma sample is set exactly once.
          p.y[static_cast<size_t>(y) * p.width + x] = Clamp(c.y);
          u += c.u;
          v += c.v;
        }
      }
      // Mean of step^2 samples scaled by 256: shift by 8 + log2(step^2).
      int shift = chroma444 ? 8 : 10;
      int half = 1 << (shift - 1);
      size_t i = static_cast<size_t>(cy) * p.ChromaWidth() + cx;
      // The clamp matters at the top end: full-range pure blue sums to 32640 in 4:4:4, which
      // rounds to 128 and becomes 256 after centring, one more than a byte holds.
      p.u[i] = Clamp(((u + half) >> shift) + 128);
      p.v[i] = Clamp(((v + half) >> shift) + 128);
    }
  }
  return p;
}

Planes AlphaPlanes(const PixelRows& pixels, bool chroma444) {
  Planes p = Allocate(pixels.width, pixels.height, chroma444);
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      p.y[static_cast<size_t>(y) * p.width + x] = pixels.Clamped(x, y)[3];
    }
  }
  std::fill(p.u.begin(), p.u.end(), uint8_t{128});
  std::fill(p.v.begin(), p.v.end(), uint8_t{128});
  return p;
}

Planes OpaquePlanes(uint32_t width, uint32_t height, bool chroma444) {
  Planes p = Allocate(width, height, chroma444);
  std::fill(p.y.begin(), p.y.end(), uint8_t{255});
  std::fill(p.u.begin(), p.u.end(), uint8_t{128});
  std::fill(p.v.begin(), p.v.end(), uint8_t{128});
  return p;
}

}  // namespace vellum::tools
