// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Portable YUV to RGB24, BGR24, RGBA and BGRA conversion in 32-bit integer
// arithmetic.
#include "output/yuv_to_rgb.h"

#include <cstddef>

#include "output/conversion_rows.h"
#include "output/convert_picture.h"
#include "output/upsample_chroma.h"

namespace vellum {
namespace {

// Sums can leave the byte range on both sides: in video range, Y = 255 with neutral chroma gives
// (298 * 239 + 128) >> 8 = 278, which a bare cast would store as 22.
inline uint8_t Clamp255(int32_t x) {
  return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
}

// Byte positions of red and blue and the pixel size of each layout; green is
// always byte 1 and alpha, in 4-byte layouts, byte 3.
struct Layout {
  int red;
  int blue;
  int bytes;
};
constexpr Layout kRgb24{0, 2, 3};
constexpr Layout kBgr24{2, 0, 3};
constexpr Layout kRgba{0, 2, 4};
constexpr Layout kBgra{2, 0, 4};

// The layout is a template argument, so the byte offsets and the alpha test are settled at compile
// time, not per pixel.
template <Layout kL>
inline void Store(uint8_t* px, int32_t r, int32_t g, int32_t b) {
  px[kL.red] = Clamp255(r);
  px[1] = Clamp255(g);
  px[kL.blue] = Clamp255(b);
  if constexpr (kL.bytes == 4) px[3] = 255;
}

template <Layout kL>
uint32_t ConvertRow(uint16_t count, uint8_t* out, const uint8_t* y, const uint8_t* u,
                    const uint8_t* v, uint8_t fullRange) noexcept {
  if (!y || !u || !v) return CONV_INVALID;
  if (fullRange) {
    // Rounding the chroma term by itself leaves Y exact: V = 255 gives (359 * 127 + 128) >> 8 =
    // 178, which is added to whatever Y is.
    for (size_t x = 0; x < count; ++x) {
      const int32_t yy = y[x];
      const int32_t up = u[x] - 128;
      const int32_t vp = v[x] - 128;
      Store<kL>(out + x * kL.bytes, yy + ((359 * vp + 128) >> 8),
                yy - ((183 * vp + 88 * up + 128) >> 8), yy + ((454 * up + 128) >> 8));
    }
  } else {
    for (size_t x = 0; x < count; ++x) {
      // The rounding 128 is folded in here once and serves all three sums, so none of them adds it
      // again. Y = 16 gives 128 >> 8 = 0, Y = 235 gives 65390 >> 8 = 255, and a Y below 16 goes
      // negative and is clamped to 0.
      const int32_t yl = 298 * (y[x] - 16) + 128;
      const int32_t up = u[x] - 128;
      const int32_t vp = v[x] - 128;
      Store<kL>(out + x * kL.bytes, (yl + 409 * vp) >> 8, (yl - 100 * up - 208 * vp) >> 8,
                (yl + 516 * up) >> 8);
    }
  }
  return CONV_DONE;
}

// A PixelRow of the portable rows: layout and range bound.
template <Layout kL, bool kFull>
void PortableRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                 uint16_t count) noexcept {
  (void)ConvertRow<kL>(count, out, y, u, v, kFull ? 1 : 0);
}

template <Layout kL>
PixelRow* PortableRowOf(bool fullRange) {
  return fullRange ? PortableRow<kL, true> : PortableRow<kL, false>;
}

}  // namespace

// Sets both row functions for the four layouts; any other layout value leaves rows->pixels as it
// was, while rows->upsample is still set.
void FillPortableRows(PixelLayout layout, bool fullRange, ConversionRows* rows) noexcept {
  switch (layout) {
    case LAYOUT_RGB24:
      rows->pixels = PortableRowOf<kRgb24>(fullRange);
      break;
    case LAYOUT_BGR24:
      rows->pixels = PortableRowOf<kBgr24>(fullRange);
      break;
    case LAYOUT_RGBA:
      rows->pixels = PortableRowOf<kRgba>(fullRange);
      break;
    case LAYOUT_BGRA:
      rows->pixels = PortableRowOf<kBgra>(fullRange);
      break;
  }
  // Upsampling yields only U and V planes, so one function serves every layout and range.
  rows->upsample = UpsampleRowPair;
}

// The AVX2 rows also call these four converters, for the last count % 8 pixels of a row, so a
// change to the arithmetic in ConvertRow shows up at the right end of vector-converted rows too.
uint32_t YuvRowToRgb24(uint16_t count, uint8_t* out, const uint8_t* y, const uint8_t* u,
                       const uint8_t* v, uint8_t fullRange) noexcept {
  return ConvertRow<kRgb24>(count, out, y, u, v, fullRange);
}

uint32_t YuvRowToBgr24(uint16_t count, uint8_t* out, const uint8_t* y, const uint8_t* u,
                       const uint8_t* v, uint8_t fullRange) noexcept {
  return ConvertRow<kBgr24>(count, out, y, u, v, fullRange);
}

uint32_t YuvRowToRgba(uint16_t count, uint8_t* out, const uint8_t* y, const uint8_t* u,
                      const uint8_t* v, uint8_t fullRange) noexcept {
  return ConvertRow<kRgba>(count, out, y, u, v, fullRange);
}

uint32_t YuvRowToBgra(uint16_t count, uint8_t* out, const uint8_t* y, const uint8_t* u,
                      const uint8_t* v, uint8_t fullRange) noexcept {
  return ConvertRow<kBgra>(count, out, y, u, v, fullRange);
}

}  // namespace vellum
