// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Picture layout, header writing and storage of the codec objects' picture buffer.
#include "codec/picture_buffer.h"

#include <algorithm>
#include <cstring>

#include "base/allocator.h"
#include "codec/hevc_handle.h"
#include "vellum/vellumCodec.h"

namespace vellum {

// Computes where the planes of a decoded picture lie, describes them in a header at the buffer's
// start, and owns the heap block that holds both. A layout's bufferBytes gives the storage size to
// obtain before the header is written. The header holds absolute plane addresses, so it must be
// written again after Allocate or a Reserve that grows.
static_assert(sizeof(DecodedPictureHeader) <= kHeaderZoneBytes);

bool LayOutPicture(int32_t width, int32_t height, int32_t chromaFormat, bool headerZone,
                   PictureLayout* layout) noexcept {
  if (width <= 0 || height <= 0) return false;
  if (chromaFormat != kChroma420 && chromaFormat != kChroma444) return false;
  const uint64_t o = headerZone ? kHeaderZoneBytes : 0;
  const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  uint64_t byteCount;
  uint64_t writtenEnd;  // end of the V plane as the copy writes it, from the buffer start
  if (chromaFormat == kChroma444) {
    layout->offsetV = static_cast<size_t>(o + 2 * n);
    byteCount = 3 * n;
    writtenEnd = o + 3 * n;
  } else {
    const uint64_t chroma = static_cast<uint64_t>(width >> 1) * static_cast<uint64_t>(height >> 1);
    layout->offsetV = static_cast<size_t>(o + n + n / 4);
    byteCount = 3 * n / 2;
    writtenEnd = o + n + n / 4 + chroma;
  }
  // Both sides are below 2^31, so 3 * n fits in 64 bits and this test sees the true count. On
  // false, offsetV has already been overwritten.
  if (byteCount > INT32_MAX) return false;
  layout->offsetY = static_cast<size_t>(o);
  layout->offsetU = static_cast<size_t>(o + n);
  layout->byteCount = static_cast<int32_t>(byteCount);
  // For 4:2:0 at 5 x 3 without a header zone, n = 15: V starts at 18 and ends at 20, but 22 bytes
  // are reported, so 22 are needed.
  layout->bufferBytes = static_cast<size_t>(std::max(o + byteCount, writtenEnd));
  return true;
}

// Needs a layout made with the header zone; with offsetY 0 the copy would overwrite the first Y
// bytes.
void WriteDecodedPictureHeader(uint8_t* buffer, const PictureLayout& layout, int32_t width,
                               int32_t height) noexcept {
  DecodedPictureHeader header{};
  header.planeY = buffer + layout.offsetY;
  header.planeU = buffer + layout.offsetU;
  header.planeV = buffer + layout.offsetV;
  header.strideY = width;
  header.strideU = width / 2;
  header.strideV = width / 2;
  header.width = width;
  header.height = height;
  header.zero = 0;
  header.one = 1;
  std::memcpy(buffer, &header, sizeof(header));
}

PictureBuffer::~PictureBuffer() {
  Release();
}

bool PictureBuffer::Allocate(size_t bytes) noexcept {
  Release();
  data_ = static_cast<uint8_t*>(base::Alloc(bytes));
  if (!data_) return false;
  size_ = bytes;
  return true;
}

bool PictureBuffer::Reserve(size_t bytes) noexcept {
  // The pointer test keeps a request for 0 bytes on an empty object from succeeding without
  // storage.
  if (bytes <= size_ && data_) return true;
  auto* grown = static_cast<uint8_t*>(base::Alloc(bytes));
  if (!grown) return false;
  base::Free(data_);
  data_ = grown;
  size_ = bytes;
  return true;
}

void PictureBuffer::Release() noexcept {
  base::Free(data_);
  // Clearing the pointer lets the destructor follow an explicit Release without freeing the block
  // twice.
  data_ = nullptr;
  size_ = 0;
}

}  // namespace vellum
