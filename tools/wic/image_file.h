// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// One VELLUM file as the WIC objects share it: the stream's bytes, read whole,
// its header facts and one decoder handle of the library, used under a lock
// (WIC objects of a decoder may be called from several threads).
#ifndef VELLUM_TOOLS_WIC_IMAGE_FILE_H_
#define VELLUM_TOOLS_WIC_IMAGE_FILE_H_

#include <windows.h>
#include <objidl.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <vellum/vellumDecoder.h>

namespace vellum::wic {

// Limits: a stream longer than this is refused (WINCODEC_ERR_IMAGESIZEOUTOFRANGE), as is a
// decoded picture of more bytes.
constexpr uint64_t kMaxFileBytes = 256u << 20;
constexpr uint64_t kMaxPictureBytes = 1u << 30;

// A pixel format the codec delivers: its WIC GUID, the library's output format and the bytes
// of one pixel.
struct PixelFormat {
  const GUID* guid;
  int32_t outputFormat;
  uint32_t bytesPerPixel;
};

// The formats the codec can deliver, or null.
const PixelFormat* FindPixelFormat(REFGUID guid);

// Bytes of a picture of width x height pixels of format, or 0 when above kMaxPictureBytes.
uint64_t PictureBytes(uint32_t width, uint32_t height, const PixelFormat& format);

class ImageFile {
 public:
  // Reads the stream from its start to its end (at most kMaxFileBytes, every read checked)
  // and checks the header. S_OK with a new file holding one reference, or a failure.
  static HRESULT Load(IStream* stream, ImageFile** file) noexcept;

  void AddRef() noexcept;
  void Release() noexcept;

  uint32_t width() const { return static_cast<uint32_t>(header_.width); }
  uint32_t height() const { return static_cast<uint32_t>(header_.height); }
  uint32_t frameCount() const { return static_cast<uint32_t>(header_.frameCount); }
  bool animated() const { return header_.imageType == 3 || header_.imageType == 4; }
  // 32bppBGRA for images with an alpha plane, 24bppBGR for the others.
  const PixelFormat& nativeFormat() const;

  // S_OK when every record of frame is in the file; WINCODEC_ERR_FRAMEMISSING otherwise.
  HRESULT CheckFrame(uint32_t frame) noexcept;
  // The frame's delay value (hundredths of a second); 0 for a still image.
  HRESULT Delay(uint32_t frame, uint16_t* delay) noexcept;
  // Decodes frame at width x height (scaled when it differs from the image) in format into
  // pixels, which hold PictureBytes(width, height, format) bytes, rows packed.
  HRESULT Decode(uint32_t frame, uint32_t width, uint32_t height, const PixelFormat& format,
                 uint8_t* pixels) noexcept;

 private:
  ImageFile() = default;
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  std::atomic<long> references_{1};
  std::vector<uint8_t> bytes_;
  HeaderInfo header_{};
  std::mutex lock_;  // guards decoder_
  void* decoder_ = nullptr;
};

// A library result as an HRESULT.
HRESULT FromResultCode(int32_t result);

}  // namespace vellum::wic

#endif  // VELLUM_TOOLS_WIC_IMAGE_FILE_H_
