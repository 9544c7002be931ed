// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
#include "image_file.h"

#include <wincodec.h>

#include <new>

namespace vellum::wic {

namespace {

// The order matters: nativeFormat() picks entries 0 and 1 by index. Callers keep and compare the
// addresses of entries, so the table must remain the single copy.
const PixelFormat kFormats[] = {
    {&GUID_WICPixelFormat32bppBGRA, VELLUM_OUT_BGRA, 4},
    {&GUID_WICPixelFormat24bppBGR, VELLUM_OUT_BGR24, 3},
    {&GUID_WICPixelFormat32bppRGBA, VELLUM_OUT_RGBA, 4},
    {&GUID_WICPixelFormat24bppRGB, VELLUM_OUT_RGB24, 3},
    {&GUID_WICPixelFormat32bppPRGBA, VELLUM_OUT_RGBA_PREMULTIPLIED, 4},
};

constexpr ULONG kReadChunk = 1u << 16;

// Appends the stream's bytes from its current position to its end to bytes.
HRESULT ReadToEnd(IStream* stream, std::vector<uint8_t>& bytes) {
  // Each round grows the vector by a chunk, reads, and trims it to what arrived. A short read is
  // not taken for the end; only a read of 0 bytes is. A stream of 100000 bytes may come as 65536,
  // 34464 and 0.
  for (;;) {
    const size_t have = bytes.size();
    // A stream of exactly kMaxFileBytes gets one more read, to learn whether it ends there; one
    // byte more is refused.
    if (have >= kMaxFileBytes + 1) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    bytes.resize(have + kReadChunk);
    ULONG got = 0;
    const HRESULT hr = stream->Read(bytes.data() + have, kReadChunk, &got);
    // A stream that claims more bytes than were asked for is refused, since the resize below would
    // count bytes that were never read.
    if (FAILED(hr) || got > kReadChunk) return FAILED(hr) ? hr : WINCODEC_ERR_STREAMREAD;
    bytes.resize(have + got);
    if (got == 0) break;
  }
  if (bytes.size() > kMaxFileBytes) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
  return S_OK;
}

}  // namespace

const PixelFormat* FindPixelFormat(REFGUID guid) {
  for (const PixelFormat& format : kFormats) {
    if (IsEqualGUID(*format.guid, guid)) return &format;
  }
  return nullptr;
}

uint64_t PictureBytes(uint32_t width, uint32_t height, const PixelFormat& format) {
  // The product needs 64 bits: 65535 x 65535 x 4 is 17179344900. Callers take the 0 returned above
  // the limit as a refusal.
  const uint64_t bytes = uint64_t{width} * height * format.bytesPerPixel;
  return bytes <= kMaxPictureBytes ? bytes : 0;
}

HRESULT FromResultCode(int32_t result) {
  switch (result) {
    case VELLUM_OK:
      return S_OK;
    case VELLUM_ERR_INVALID:
      return E_INVALIDARG;
    case VELLUM_ERR_UNSUPPORTED:
      return WINCODEC_ERR_UNSUPPORTEDVERSION;
    case VELLUM_ERR_SHORT_DATA:
      return WINCODEC_ERR_FRAMEMISSING;
    default:  // corrupt data, or a bitstream the HEVC decoder refused
      return WINCODEC_ERR_BADIMAGE;
  }
}

// Builds the file in steps, with hr carrying the first failure past the later ones. *file is set
// only once the bytes, the header and the decoder handle are all there.
HRESULT ImageFile::Load(IStream* stream, ImageFile** file) noexcept {
  if (!stream || !file) return E_INVALIDARG;
  *file = nullptr;
  ImageFile* image = new (std::nothrow) ImageFile;
  if (!image) return E_OUTOFMEMORY;
  HRESULT hr = S_OK;
  // Growing the vector can throw, and an exception leaving this noexcept function would end the
  // process.
  try {
    LARGE_INTEGER start = {};
    hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) hr = ReadToEnd(stream, image->bytes_);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (SUCCEEDED(hr)) {
    // The cast keeps the value, as ReadToEnd allows at most 268435456 bytes, well within int32_t.
    // The same holds for the later casts of this size.
    const auto size = static_cast<int32_t>(image->bytes_.size());
    const int32_t parsed = vellumParseHeader(image->bytes_.data(), size, &image->header_);
    // A header that parses may still hold a size or frame count below one. Refusing it here lets
    // width(), height() and frameCount() cast to unsigned without a negative number turning huge.
    if (parsed != VELLUM_OK) {
      hr = parsed == VELLUM_ERR_UNSUPPORTED ? WINCODEC_ERR_UNSUPPORTEDVERSION
                                            : WINCODEC_ERR_BADHEADER;
    } else if (image->header_.width < 1 || image->header_.height < 1 ||
               image->header_.frameCount < 1) {
      hr = WINCODEC_ERR_BADHEADER;
    } else {
      image->decoder_ = vellumDecCreate(image->bytes_.data(), size);
      if (!image->decoder_) hr = WINCODEC_ERR_BADHEADER;
    }
  }
  // The new object holds one reference, so this Release deletes it together with whatever was read
  // so far.
  if (FAILED(hr)) {
    image->Release();
    return hr;
  }
  *file = image;
  return S_OK;
}

// The destructor's body runs before the members are destroyed, so bytes_ still exists while the
// handle is torn down.
ImageFile::~ImageFile() { vellumDecDestroy(decoder_); }

void ImageFile::AddRef() noexcept { references_.fetch_add(1); }

void ImageFile::Release() noexcept {
  // fetch_sub returns the count before the subtraction, so 1 means that the last reference has
  // gone.
  if (references_.fetch_sub(1) == 1) delete this;
}

const PixelFormat& ImageFile::nativeFormat() const {
  // Type 4 is both animated and with alpha, so it appears here and in animated().
  const bool alpha = header_.imageType == 1 || header_.imageType == 4;
  return kFormats[alpha ? 0 : 1];
}

HRESULT ImageFile::CheckFrame(uint32_t frame) noexcept {
  if (frame >= frameCount()) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(lock_);
  const int32_t result = vellumCanDecode(decoder_, bytes_.data(),
                                         static_cast<int32_t>(bytes_.size()),
                                         static_cast<int32_t>(frame));
  return result == VELLUM_OK ? S_OK : WINCODEC_ERR_FRAMEMISSING;
}

HRESULT ImageFile::Delay(uint32_t frame, uint16_t* delay) noexcept {
  if (frame >= frameCount() || !delay) return E_INVALIDARG;
  *delay = 0;
  if (!animated()) return S_OK;
  std::lock_guard<std::mutex> hold(lock_);
  int32_t value = 0;
  const int32_t result =
      vellumGetDelayTime(decoder_, bytes_.data(), static_cast<int32_t>(bytes_.size()),
                         static_cast<int32_t>(frame), &value);
  if (result != VELLUM_OK) return FromResultCode(result);
  *delay = static_cast<uint16_t>(value);
  return S_OK;
}

HRESULT ImageFile::Decode(uint32_t frame, uint32_t width, uint32_t height,
                          const PixelFormat& format, uint8_t* pixels) noexcept {
  if (frame >= frameCount() || width < 1 || height < 1 || width > 65535 || height > 65535 ||
      !pixels || PictureBytes(width, height, format) == 0) {
    return E_INVALIDARG;
  }
  // All frames of a file share this handle, so their decodes run one at a time, even when called
  // from different threads.
  std::lock_guard<std::mutex> hold(lock_);
  OutputBuffer out = {pixels, 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                      format.outputFormat, 0};
  return FromResultCode(vellumDecodeImage(decoder_, bytes_.data(),
                                          static_cast<int32_t>(bytes_.size()),
                                          static_cast<int32_t>(frame), &out));
}

}  // namespace vellum::wic
