// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Row-by-row 4:4:4 view of a YUV picture for the converters, with 4:2:0
// chroma upsampled two output rows at a time.
#include "output/picture_444.h"

#include "base/allocator.h"
#include "output/convert_routines.h"

namespace vellum {

Picture444::Picture444() noexcept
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

Picture444::~Picture444() {
  base::Free(rows_);
}

ConvertFault Picture444::Prepare(int32_t chromaIdc, const PicturePlanes& planes, uint16_t width,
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

Picture444::Row Picture444::Next() noexcept {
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

}  // namespace vellum
