// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Frame request: checks of a decoded picture before the output stage.
#include "output/accept_picture.h"

#include <cstddef>

#include "base/result_code.h"
#include "output/output_picture.h"

namespace vellum {
namespace {

// Whether the picture of `tag` is the one the driver waits for. Counts it
// when it is, whatever the verdict on it: the driver learns that it came.
bool TakesPicture(FrameRequest* request, uint32_t tag) {
  if (request->isRequestedFrame == 0) return false;
  // A picture that an earlier record began, released late by a stream that
  // declares reordering, is not this record's picture.
  if (tag != request->recordTag) return false;
  request->picturesDelivered =
      static_cast<int32_t>(static_cast<uint32_t>(request->picturesDelivered) + 1u);
  return true;
}

// The checks of the reported geometry against the header: OK, or the
// verdict that keeps the picture from the output.
ResultCode CheckGeometry(const FrameRequest& request, const PictureGeometry& geometry) {
  const uint32_t width = static_cast<uint32_t>(geometry.width);
  const uint32_t height = static_cast<uint32_t>(geometry.height);
  const uint32_t is444 = static_cast<uint32_t>(geometry.is444);
  if (width == 0 || height == 0 || is444 > 1) return ERR_INVALID;
  if (is444 != (request.chroma444 != 0 ? 1u : 0u)) return ERR_CORRUPT;
  if (static_cast<uint32_t>(request.codedWidth) > width ||
      static_cast<uint32_t>(request.codedHeight) > height) {
    return ERR_INVALID;
  }
  // A 4:2:0 picture of odd width or height has chroma planes of
  // (W / 2) x (H / 2) samples, one column or row short of what its last
  // luma column or row needs, so it cannot be read as such.
  if (!is444 && ((width | height) & 1)) return ERR_INVALID;
  return OK;
}

}  // namespace

void AcceptPicture(FrameRequest* request, const uint8_t* picture, int32_t size, uint32_t tag,
                   PictureGeometrySource* geometrySource, const void* source) noexcept {
  if (!picture || size == 0) return;
  if (!TakesPicture(request, tag)) return;
  PictureGeometry geometry{0, 0, 0};
  if (!geometrySource(source, &geometry)) {
    request->pictureStatus = ERR_INVALID;
    return;
  }
  const ResultCode checked = CheckGeometry(*request, geometry);
  if (checked != OK) {
    request->pictureStatus = checked;
    return;
  }
  // The planes the reported size implies must lie within the delivered bytes.
  const bool is444 = geometry.is444 != 0;
  const uint64_t n = static_cast<uint64_t>(geometry.width) * static_cast<uint64_t>(geometry.height);
  const uint64_t needed = is444 ? 3 * n : n + n / 2;
  if (size < 0 || needed > static_cast<uint64_t>(size)) {
    request->pictureStatus = ERR_INVALID;
    return;
  }
  // needed <= size < 2^31, so the sizes and offsets below fit.
  const size_t plane = static_cast<size_t>(n);
  const uint8_t* y = picture;
  const uint8_t* u = y + plane;
  const uint8_t* v = is444 ? y + 2 * plane : y + plane + plane / 4;
  const PlanePicture planes{PlanesFromLumaStride(y, u, v, geometry.width, is444), geometry.width,
                            geometry.height, geometry.is444};
  request->pictureStatus = OutputPicture(*request, planes, request->outPixels);
}

void AcceptPlanes(FrameRequest* request, const PlanePicture& picture, uint32_t tag) noexcept {
  if (!TakesPicture(request, tag)) return;
  const ResultCode checked =
      CheckGeometry(*request, PictureGeometry{picture.width, picture.height, picture.is444});
  if (checked != OK) {
    request->pictureStatus = checked;
    return;
  }
  request->pictureStatus = OutputPicture(*request, picture, request->outPixels);
}

}  // namespace vellum
