// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The output stage behind the picture callback: the scratch picture of a
// scaled packed output, the planar copy and the packed-pixel writer.
#include "output/output_picture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/allocator.h"
#include "base/plane_picture.h"
#include "output/copy_rgb_planes.h"
#include "output/scale_picture.h"

namespace vellum {
namespace {

void CopyPlane(const uint8_t* src, size_t srcStride, size_t width, size_t height, uint8_t* dst) {
  if (srcStride == width) {
    std::memcpy(dst, src, width * height);
    return;
  }
  for (size_t row = 0; row < height; ++row) {
    std::memcpy(dst + row * width, src + row * srcStride, width);
  }
}

// Copies the top-left EW x EH luma samples and the matching chroma samples
// of `planes`, each read at its own stride, to dest, tightly packed: Y
// (EW x EH), then U and V ((EW / 2) x (EH / 2) each for 4:2:0, EW x EH for
// 4:4:4). EW and EH are width and height, rounded up to even for 4:2:0; the
// picture holds at least that much. Planes whose rows are contiguous on both
// sides move as one block.
void CopyPlanarPicture(const PicturePlanes& planes, int32_t width, int32_t height, bool chroma444,
                       uint8_t* dest) noexcept {
  size_t ew = static_cast<size_t>(width);
  size_t eh = static_cast<size_t>(height);
  if (!chroma444) {
    ew += ew & 1;
    eh += eh & 1;
  }
  const size_t cw = chroma444 ? ew : ew / 2;
  const size_t ch = chroma444 ? eh : eh / 2;
  CopyPlane(planes.y, static_cast<size_t>(planes.strideY), ew, eh, dest);
  CopyPlane(planes.u, static_cast<size_t>(planes.strideU), cw, ch, dest + ew * eh);
  CopyPlane(planes.v, static_cast<size_t>(planes.strideV), cw, ch, dest + ew * eh + cw * ch);
}

// One heap block holding tightly packed planes, released on destruction:
//   4:2:0 (even width TW and height TH), (3 x TW x TH) / 2 bytes:
//     Y at 0 stride TW; U at TW x TH, V at TW x TH + (TW x TH) / 4,
//     both stride TW / 2;
//   4:4:4, 3 x TW x TH bytes: Y, U, V at 0, TW x TH, 2 x TW x TH, stride TW.
class ScratchPicture {
 public:
  ScratchPicture() = default;
  ~ScratchPicture();
  ScratchPicture(const ScratchPicture&) = delete;
  ScratchPicture& operator=(const ScratchPicture&) = delete;

  // False, with nothing allocated, when a size is not positive, a 4:2:0 size
  // is odd, the block does not fit in memory's address range or the
  // allocation fails.
  [[nodiscard]] bool Allocate(int32_t width, int32_t height, bool chroma444) noexcept;

  uint8_t* y() const { return y_; }
  uint8_t* u() const { return u_; }
  uint8_t* v() const { return v_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  uint8_t* y_ = nullptr;  // start of the block
  uint8_t* u_ = nullptr;
  uint8_t* v_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

ScratchPicture::~ScratchPicture() {
  base::Free(y_);
}

bool ScratchPicture::Allocate(int32_t width, int32_t height, bool chroma444) noexcept {
  if (y_ || width <= 0 || height <= 0) return false;
  if (!chroma444 && ((width | height) & 1)) return false;
  const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  const uint64_t bytes = chroma444 ? 3 * n : n + n / 2;  // n < 2^62: 3 n cannot wrap
  if (bytes > SIZE_MAX) return false;
  uint8_t* block = static_cast<uint8_t*>(base::Alloc(static_cast<size_t>(bytes)));
  if (!block) return false;
  const size_t plane = static_cast<size_t>(n);
  y_ = block;
  u_ = block + plane;
  v_ = chroma444 ? block + 2 * plane : block + plane + plane / 4;
  width_ = width;
  height_ = height;
  return true;
}

// The routines take 16-bit sizes.
constexpr int32_t kMaxOutputSide = 65535;

bool IsPacked(int32_t format) {
  return format == OUT_RGB24 || format == OUT_BGR24 || format == OUT_RGBA || format == OUT_BGRA ||
         format == OUT_RGBA_PREMULTIPLIED;
}

bool HasAlphaBytes(int32_t format) {
  return format == OUT_RGBA || format == OUT_BGRA || format == OUT_RGBA_PREMULTIPLIED;
}

}  // namespace

ResultCode WritePackedPixels(const OutputTarget& target, const PicturePlanes& planes,
                             uint8_t* dest) noexcept {
  const int32_t format = target.outFormat;
  const uint16_t width = static_cast<uint16_t>(target.outWidth);
  const uint16_t height = static_cast<uint16_t>(target.outHeight);
  const ConvertTable& table = target.convertTable;
  uint32_t result = CONV_DONE;
  if (target.alphaPicture) {
    if (!HasAlphaBytes(format)) return OK;
    result = table.writeAlpha(planes.y, planes.strideY, dest, width, height,
                              format == OUT_RGBA_PREMULTIPLIED);
  } else if (target.rgbPlanes) {
    result = CopyRgbPlanes(planes, dest, width, height, HasAlphaBytes(format) ? 1 : 0,
                           (format == OUT_BGR24 || format == OUT_BGRA) ? 1 : 0);
  } else {
    ConvertRoutine* convert = table.convRgba;  // OUT_RGBA, OUT_RGBA_PREMULTIPLIED
    if (format == OUT_RGB24) convert = table.convRgb24;
    if (format == OUT_BGR24) convert = table.convBgr24;
    if (format == OUT_BGRA) convert = table.convBgra;
    result = convert(planes, dest, width, height, target.fullRange ? 1 : 0);
  }
  return result == CONV_DONE ? OK : ERR_DECODE;
}

ResultCode OutputPicture(const OutputTarget& target, const PlanePicture& source,
                         uint8_t* dest) noexcept {
  const int32_t format = target.outFormat;
  const bool packed = IsPacked(format);
  if (!packed && format != OUT_YUV_PLANAR) return OK;
  if (!dest || target.outWidth < 1 || target.outWidth > kMaxOutputSide || target.outHeight < 1 ||
      target.outHeight > kMaxOutputSide) {
    return ERR_INVALID;
  }
  // The planar layout has no room for the alpha plane, and the 3-byte
  // layouts no alpha bytes: the alpha-plane picture leaves them alone.
  if (target.alphaPicture && (!packed || !HasAlphaBytes(format))) return OK;
  const bool chroma444 = target.chroma444 != 0;
  // RGB components subsampled as 4:2:0 do not make a picture: the packing
  // needs three full planes.
  if (packed && target.rgbPlanes && !chroma444) return ERR_CORRUPT;

  ScratchPicture scratch;
  PicturePlanes planes = source.planes;
  if (target.codedWidth != target.outWidth || target.codedHeight != target.outHeight) {
    int32_t tw = target.outWidth;
    int32_t th = target.outHeight;
    if (!chroma444) {
      tw += tw & 1;
      th += th & 1;
    }
    if (!ScalerTakesSource(source.width, source.height)) return ERR_INVALID;
    if (!packed) {
      // The planar output has the scaled picture's own layout: scale straight into it.
      const size_t n = static_cast<size_t>(tw) * static_cast<size_t>(th);
      uint8_t* v = dest + n + (chroma444 ? n : n / 4);
      return ScalePicture(source, {dest, dest + n, v, tw, th});
    }
    if (!scratch.Allocate(tw, th, chroma444)) return ERR_DECODE;
    const ResultCode scaled = ScalePicture(source, {scratch.y(), scratch.u(), scratch.v(), tw, th});
    if (scaled != OK) return scaled;
    planes = PlanesFromLumaStride(scratch.y(), scratch.u(), scratch.v(), tw, chroma444);
  }

  if (!packed) {
    CopyPlanarPicture(planes, target.outWidth, target.outHeight, chroma444, dest);
    return OK;
  }
  return WritePackedPixels(target, planes, dest);
}

}  // namespace vellum
