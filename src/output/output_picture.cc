// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The output stage behind the picture callback.
#include "output/output_picture.h"

#include <cstddef>

#include "output/copy_rgb_planes.h"
#include "output/planar_copy.h"
#include "output/scale_picture.h"
#include "output/scratch_picture.h"

namespace vellum {
namespace {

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
    const ResultCode scaled =
        ScalePicture(source, {scratch.y(), scratch.u(), scratch.v(), tw, th});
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
