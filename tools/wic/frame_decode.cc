// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
#include "frame_decode.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "frame_metadata.h"
#include "module.h"
#include "wic_declarations.h"

namespace vellum::wic {

namespace {

// Copies rect of a packed picture of width pixels a row into buffer (rows stride bytes
// apart, bufferSize bytes in all), after checking the rectangle and the buffer. A null rect
// means the whole picture.
HRESULT CopyRect(const uint8_t* picture, uint32_t width, uint32_t height,
                 uint32_t bytesPerPixel, const WICRect* rect, UINT stride, UINT bufferSize,
                 BYTE* buffer) {
  WICRect whole = {0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  const WICRect& r = rect ? *rect : whole;
  // The sums are made in 64 bits because INT would overflow: X = 2147483647 with Width = 1 gives
  // 2147483648, which exceeds the picture's width and is refused.
  if (r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 ||
      int64_t{r.X} + r.Width > int64_t{width} || int64_t{r.Y} + r.Height > int64_t{height}) {
    return E_INVALIDARG;
  }
  // An empty rectangle inside the picture succeeds before buffer and stride are looked at. Leaving
  // here also keeps Height - 1 below from going negative.
  if (r.Width == 0 || r.Height == 0) return S_OK;
  if (!buffer) return E_INVALIDARG;
  const uint64_t rowBytes = uint64_t(r.Width) * bytesPerPixel;
  if (stride < rowBytes) return E_INVALIDARG;
  // The last row needs only its pixels, not a full stride: 10 x 3 pixels of 4 bytes with a stride
  // of 64 need 64 * 2 + 40 = 168 bytes, not 192.
  if (uint64_t{stride} * (r.Height - 1) + rowBytes > bufferSize) {
    return WINCODEC_ERR_INSUFFICIENTBUFFER;
  }
  const uint64_t pictureStride = uint64_t{width} * bytesPerPixel;
  for (INT y = 0; y < r.Height; ++y) {
    // The source offset skips whole rows, then pixels: with X = 2 and Y = 1 in a picture 10 pixels
    // wide at 4 bytes, the first row copied starts at 40 + 8 = 48.
    std::memcpy(buffer + uint64_t{stride} * y,
                picture + pictureStride * (r.Y + y) + uint64_t(r.X) * bytesPerPixel, rowBytes);
  }
  return S_OK;
}

// Both base interfaces bring their own IUnknown methods, but the object has one reference count,
// in ComObject. The reference to the file keeps its bytes and decoder handle alive for as long as
// the frame lives.
class FrameDecode final : public ComObject<IWICBitmapFrameDecode>,
                          public IWICBitmapSourceTransform {
 public:
  // The reference taken here is given back in the destructor. frame is not checked here; the
  // file's Decode and Delay refuse an index beyond the frame count with E_INVALIDARG.
  FrameDecode(ImageFile* file, uint32_t frame) : file_(file), frame_(frame) { file_->AddRef(); }

  // IUnknown, for both interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // ComObject's versions override only the methods of its own interface. Without these three
    // forwarders those of IWICBitmapSourceTransform would stay pure virtual and the class could
    // not be instantiated.
    return ComObject::QueryInterface(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ComObject::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return ComObject::Release(); }

  // IWICBitmapSource
  HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
    if (!width || !height) return E_INVALIDARG;
    *width = file_->width();
    *height = file_->height();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
    // This is the format in which the CopyPixels without a format argument delivers, so a host can
    // work out its stride from it.
    if (!format) return E_INVALIDARG;
    *format = *file_->nativeFormat().guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override {
    // The file records no resolution: the screen's customary 96 dpi.
    if (!dpiX || !dpiY) return E_INVALIDARG;
    *dpiX = 96.0;
    *dpiY = 96.0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override {
    return WINCODEC_ERR_PALETTEUNAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize,
                                       BYTE* buffer) override {
    const PixelFormat& format = file_->nativeFormat();
    // Held through decoding and copying, so a second thread waits and then finds the picture
    // ready. Decode takes the file's own lock inside this one; the file never calls back into a
    // frame, so the order cannot reverse.
    std::lock_guard<std::mutex> hold(pictureLock_);
    if (!picture_) {
      // The whole frame is decoded once and kept, so that hosts reading it a band at a time
      // decode it once.
      const uint64_t bytes = PictureBytes(file_->width(), file_->height(), format);
      // PictureBytes gives 0 above its limit, so the picture is refused before any allocation:
      // 20000 x 20000 pixels of 4 bytes are 1600000000 bytes, over the 1073741824 allowed.
      if (bytes == 0 || bytes > SIZE_MAX) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
      std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[bytes]);
      if (!picture) return E_OUTOFMEMORY;
      // Decoding goes into a local buffer. A failure frees it and leaves picture_ null, so the
      // next call tries again instead of serving a half-written picture.
      const HRESULT hr =
          file_->Decode(frame_, file_->width(), file_->height(), format, picture.get());
      if (FAILED(hr)) return hr;
      picture_ = std::move(picture);
    }
    return CopyRect(picture_.get(), file_->width(), file_->height(), format.bytesPerPixel,
                    rect, stride, bufferSize, buffer);
  }

  // IWICBitmapFrameDecode
  HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
    if (!reader) return E_INVALIDARG;
    *reader = nullptr;
    // A still image has no delay to report, so it gets no reader at all; *reader is already null
    // by then.
    if (!file_->animated()) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    uint16_t delay = 0;
    const HRESULT hr = file_->Delay(frame_, &delay);
    if (FAILED(hr)) return hr;
    *reader = NewFrameMetadata(delay);
    return *reader ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetColorContexts(UINT count, IWICColorContext**,
                                             UINT* actual) override {
    // No colour profile: hosts take the pixels as sRGB.
    (void)count;
    if (!actual) return E_INVALIDARG;
    *actual = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override {
    // The file holds no thumbnail; hosts scale through IWICBitmapSourceTransform.
    if (thumbnail) *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
  }

  // IWICBitmapSourceTransform. The order is scale, then clip: rect lies in the scaled
  // picture of width x height pixels.
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                       WICPixelFormatGUID* formatGuid,
                                       WICBitmapTransformOptions transform, UINT stride,
                                       UINT bufferSize, BYTE* buffer) override {
    if (transform != WICBitmapTransformRotate0) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    // GetClosestSize clamps to this same range, so a size it returned passes here.
    if (width < 1 || height < 1 || width > file_->width() || height > file_->height()) {
      return E_INVALIDARG;
    }
    // Both calls yield an address within the one format table, which is why the test below can
    // compare pointers. A null formatGuid selects the native format.
    const PixelFormat* format = formatGuid ? FindPixelFormat(*formatGuid) : &file_->nativeFormat();
    if (!format) return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    // Full size in the native format goes to the other overload, which keeps its picture. Any
    // other request is decoded afresh on each call, so reading a scaled picture in bands repeats
    // the decoding.
    if (width == file_->width() && height == file_->height() &&
        format == &file_->nativeFormat()) {
      return CopyPixels(rect, stride, bufferSize, buffer);
    }
    const uint64_t bytes = PictureBytes(width, height, *format);
    if (bytes == 0 || bytes > SIZE_MAX) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[bytes]);
    if (!picture) return E_OUTOFMEMORY;
    // Decode fills the entire scaled picture whatever rect asks for; CopyRect then cuts out the
    // rectangle.
    const HRESULT hr = file_->Decode(frame_, width, height, *format, picture.get());
    if (FAILED(hr)) return hr;
    return CopyRect(picture.get(), width, height, format->bytesPerPixel, rect, stride,
                    bufferSize, buffer);
  }
  HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) override {
    // The library scales to any size; larger than the image is left to the host.
    if (!width || !height) return E_INVALIDARG;
    // Each side is clamped by itself, so proportions may change: for an 800 x 600 image, 1000 x
    // 300 becomes 800 x 300 and 0 x 0 becomes 1 x 1.
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
    if (*width > file_->width()) *width = file_->width();
    if (*height > file_->height()) *height = file_->height();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) override {
    if (!format) return E_INVALIDARG;
    // A format from the table stays as the host asked; another is replaced by the native one, so
    // the result is one that CopyPixels accepts.
    if (!FindPixelFormat(*format)) *format = *file_->nativeFormat().guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                 BOOL* supported) override {
    if (!supported) return E_INVALIDARG;
    *supported = transform == WICBitmapTransformRotate0;
    return S_OK;
  }

 private:
  // Runs from ComObject's last Release. If this was the file's last reference too, the file and
  // its decoder handle go with it.
  ~FrameDecode() override { file_->Release(); }
  void* OtherInterface(REFIID iid) override {
    // The casts come before the conversion to void*, since the two bases lie at different
    // addresses and the caller uses the pointer as it stands. QueryInterface adds the reference.
    if (IsEqualIID(iid, IID_IWICBitmapSource)) return static_cast<IWICBitmapFrameDecode*>(this);
    if (IsEqualIID(iid, IID_VellumWICBitmapSourceTransform)) {
      return static_cast<IWICBitmapSourceTransform*>(this);
    }
    return nullptr;
  }

  ImageFile* const file_;
  const uint32_t frame_;
  std::mutex pictureLock_;  // guards picture_
  // Null until the first successful full-size CopyPixels, then kept until the frame is destroyed.
  std::unique_ptr<uint8_t[]> picture_;
};

}  // namespace

// file must not be null: the constructor calls AddRef on it. The caller keeps its own reference.
IWICBitmapFrameDecode* NewFrameDecode(ImageFile* file, uint32_t frame) {
  return new (std::nothrow) FrameDecode(file, frame);
}

}  // namespace vellum::wic
