// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The picture loop over the conversion rows, and the 4:4:4 rows it reads.
#include "output/convert_picture.h"

#include <cstddef>
#include <cstdint>

#include "base/allocator.h"
#include "base/plane_picture.h"
#include "output/convert_routines.h"
#include "output/upsample_chroma.h"

namespace vellum {
namespace {

// A YUV picture handed out as 4:4:4 rows one at a time, the form every
// pixel row works on, with the chroma row buffers that a 4:2:0 source needs.
class RowsAs444 {
 public:
  // One row of the picture: width samples each of Y, U and V.
  struct Row {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
  };

  RowsAs444() noexcept;
  ~RowsAs444();
  RowsAs444(const RowsAs444&) = delete;
  RowsAs444& operator=(const RowsAs444&) = delete;

  // Each plane is read at its own stride. CHROMA_444: rows come straight
  // from the planes, every stride at least width. CHROMA_420: luma rows are
  // read in place (stride at least width), and the chroma of each pair of
  // output rows (strides at least (width + 1) / 2) is upsampled by
  // `upsample` (UpsampleRowPair or a vector version of it) into two rows of
  // U and V, one allocation of 4 x width bytes. A fault for an unknown
  // chromaIdc (or no upsampler), a too small stride or no memory; nothing is
  // written then. Sizes are non-zero and the pointers non-null.
  [[nodiscard]] ConvertFault Prepare(int32_t chromaIdc, const PicturePlanes& planes, uint16_t width,
                                     uint16_t height, RowPairUpsampler* upsample) noexcept;

  // The next row, from row 0 to row height - 1; call it height times after
  // a successful Prepare. A 4:2:0 picture upsamples the chroma of rows
  // 2k - 1 and 2k together when row 2k - 1 is asked for. The pointers stay
  // valid until the next call.
  Row Next() noexcept;

 private:
  const uint8_t* y_;
  const uint8_t* u_;
  const uint8_t* v_;
  size_t strideY_;
  size_t strideU_;
  size_t strideV_;
  size_t height_;
  size_t next_;  // index of the row Next returns
  uint16_t width_;
  bool chroma420_;
  RowPairUpsampler* upsample_;
  uint8_t* rows_;  // 4:2:0: U and V of rows 2k - 1 (A) and 2k (B), width bytes each
};

RowsAs444::RowsAs444() noexcept
    : y_(nullptr),
      u_(nullptr),
      v_(nullptr),
      strideY_(0),
      strideU_(0),
      strideV_(0),
      height_(0),
      next_(0),
      width_(0),
      chroma420_(false),
      upsample_(nullptr),
      rows_(nullptr) {}

RowsAs444::~RowsAs444() {
  base::Free(rows_);
}

ConvertFault RowsAs444::Prepare(int32_t chromaIdc, const PicturePlanes& planes, uint16_t width,
                                uint16_t height, RowPairUpsampler* upsample) noexcept {
  if (planes.strideY < width) return ConvertFault::kShortStride;
  if (chromaIdc == CHROMA_444) {
    if (planes.strideU < width || planes.strideV < width) return ConvertFault::kShortStride;
    chroma420_ = false;
  } else if (chromaIdc == CHROMA_420) {
    const int32_t chromaWidth = (width + 1) / 2;
    if (!upsample) return ConvertFault::kChromaLayout;
    if (planes.strideU < chromaWidth || planes.strideV < chromaWidth) {
      return ConvertFault::kShortStride;
    }
    base::Free(rows_);
    // Two output rows of U and V: at most 4 x 65535 bytes.
    rows_ = static_cast<uint8_t*>(base::AllocArray(4, width));
    if (!rows_) return ConvertFault::kNoMemory;
    chroma420_ = true;
  } else {
    return ConvertFault::kChromaLayout;
  }
  y_ = planes.y;
  u_ = planes.u;
  v_ = planes.v;
  strideY_ = static_cast<size_t>(planes.strideY);
  strideU_ = static_cast<size_t>(planes.strideU);
  strideV_ = static_cast<size_t>(planes.strideV);
  height_ = height;
  next_ = 0;
  width_ = width;
  upsample_ = upsample;
  return ConvertFault::kNone;
}

RowsAs444::Row RowsAs444::Next() noexcept {
  const size_t r = next_++;
  const uint8_t* y = y_ + r * strideY_;
  if (!chroma420_) return {y, u_ + r * strideU_, v_ + r * strideV_};

  const size_t w = width_;
  uint8_t* au = rows_;
  uint8_t* av = rows_ + w;
  uint8_t* bu = rows_ + 2 * w;
  uint8_t* bv = rows_ + 3 * w;
  // Output row r lies a quarter of a chroma row from the centre of chroma
  // row r / 2, towards chroma row r / 2 - 1 for even r and r / 2 + 1 for odd
  // r. So rows 2k - 1 and 2k lie between chroma rows k - 1 and k and come
  // from one UpsampleRowPair: row 2k - 1 is its first output, kept in the A
  // rows, row 2k its second, kept in the B rows until asked for. Row 0 and
  // the last row of an even height lie outside the chroma rows' centres and
  // repeat the edge row.
  if (r % 2 == 0 && r > 0) return {y, bu, bv};
  const size_t k = (r + 1) / 2;  // odd r: the chroma row below row r
  const size_t near = k > 0 ? k - 1 : 0;
  const uint8_t* nu = u_ + near * strideU_;
  const uint8_t* nv = v_ + near * strideV_;
  if (r > 0 && r + 1 < height_) {
    upsample_(nu, nv, u_ + k * strideU_, v_ + k * strideV_, width_, au, av, bu, bv);
  } else {
    upsample_(nu, nv, nu, nv, width_, au, av, nullptr, nullptr);
  }
  return {y, au, av};
}

}  // namespace

ConvertFault ConvertPicture(const ConversionRows& rows, PixelLayout layout, int32_t chromaIdc,
                            const PicturePlanes& planes, uint8_t* out, uint16_t width,
                            uint16_t height) noexcept {
  if (!planes.y || !planes.u || !planes.v || !out) return ConvertFault::kNullPointer;
  if (width == 0 || height == 0) return ConvertFault::kEmpty;
  RowsAs444 picture;
  const ConvertFault prepared = picture.Prepare(chromaIdc, planes, width, height, rows.upsample);
  if (prepared != ConvertFault::kNone) return prepared;
  PixelRow* const pixels = rows.pixels;
  const size_t outStride = static_cast<size_t>(width) * PixelBytes(layout);
  for (size_t row = 0; row < height; ++row) {
    const RowsAs444::Row in = picture.Next();
    pixels(in.y, in.u, in.v, out + row * outStride, width);
  }
  return ConvertFault::kNone;
}

}  // namespace vellum
