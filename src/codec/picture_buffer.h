// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The codec objects' picture buffer: plane layout, byte counts, header zone and storage.
#ifndef VELLUM_CODEC_PICTURE_BUFFER_H_
#define VELLUM_CODEC_PICTURE_BUFFER_H_

#include <cstddef>
#include <cstdint>

namespace vellum {

// Bytes in front of the planes when the header option is on; a DecodedPictureHeader
// (vellumCodec.h) sits at its start.
inline constexpr size_t kHeaderZoneBytes = 64;
// Plane room of the buffer that Open allocates unless a fixed size is configured.
inline constexpr size_t kDefaultPlaneBytes = 6144000;

// Where a W x H picture lies in the buffer, n = W * H, o = 64 with the header zone, else 0:
//
//   plane  4:2:0                        4:4:4
//   Y      o,           H rows of W     o,       H rows of W
//   U      o + n,       H/2 rows of W/2 o + n,   H rows of W
//   V      o + n + n/4, as U            o + 2n,  H rows of W
//
// byteCount, what the picture callback and out-arguments report, is 3n/2 (integer division)
// for 4:2:0 and 3n for 4:4:4; it excludes the header zone.
struct PictureLayout {
  size_t offsetY;
  size_t offsetU;
  size_t offsetV;
  int32_t byteCount;
  // Buffer bytes needed: the header zone, every byte written and every byte reported.
  size_t bufferBytes;
};

// Lays out a picture of chroma format `chromaFormat` (ChromaFormat, hevc_handle.h). False for
// 4:2:2, which has no layout here, for sizes that are not positive, and for pictures whose
// byte count does not fit in 32 bits.
[[nodiscard]] bool LayOutPicture(int32_t width, int32_t height, int32_t chromaFormat,
                                 bool headerZone, PictureLayout* layout) noexcept;

// Writes the DecodedPictureHeader of a W x H picture laid out as `layout` at buffer[0]: the
// plane addresses, strides W, W / 2, W / 2 (W / 2 also for 4:4:4), W, H, 0, 1. The buffer has
// kHeaderZoneBytes at least.
void WriteDecodedPictureHeader(uint8_t* buffer, const PictureLayout& layout, int32_t width,
                               int32_t height) noexcept;

// Heap bytes with their size; contents not initialised.
class PictureBuffer {
 public:
  PictureBuffer() noexcept = default;
  ~PictureBuffer();
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;

  // Replaces the storage by `bytes` new bytes; false (storage freed) when allocation fails.
  [[nodiscard]] bool Allocate(size_t bytes) noexcept;
  // Makes the storage at least `bytes` long; grown storage does not keep the old contents.
  // False when allocation fails; the old storage is then kept.
  [[nodiscard]] bool Reserve(size_t bytes) noexcept;
  void Release() noexcept;

  uint8_t* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vellum

#endif  // VELLUM_CODEC_PICTURE_BUFFER_H_
