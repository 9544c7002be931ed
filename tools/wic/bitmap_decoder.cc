// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
#include "bitmap_decoder.h"

#include <cstring>
#include <mutex>
#include <new>

#include "frame_decode.h"
#include "image_file.h"
#include "module.h"
#include "vellum_wic_ids.h"

namespace vellum::wic {

namespace {

// Implements the WIC decoder object for VELLUM streams. QueryCapability only probes a stream and
// needs no earlier call, while Initialize loads one into file_, from which GetFrameCount and
// GetFrame answer; before that they return WINCODEC_ERR_NOTINITIALIZED. The mutex covers the
// pointer file_, not the work later done through it.
constexpr char kMagic[] = "VELLUM";
// Leaves out the literal's terminating zero: 7 - 1 = 6 bytes.
constexpr ULONG kMagicBytes = sizeof kMagic - 1;

// Whether the stream starts with the magic; its position is restored.
HRESULT StartsWithMagic(IStream* stream, bool* matches) {
  *matches = false;
  LARGE_INTEGER zero = {};
  ULARGE_INTEGER position = {};
  HRESULT hr = stream->Seek(zero, STREAM_SEEK_CUR, &position);
  if (FAILED(hr)) return hr;
  hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  char head[kMagicBytes] = {};
  ULONG got = 0;
  // A stream shorter than the magic may read with success but fewer bytes, so got is compared as
  // well.
  if (SUCCEEDED(hr)) hr = stream->Read(head, kMagicBytes, &got);
  LARGE_INTEGER back;
  back.QuadPart = static_cast<LONGLONG>(position.QuadPart);
  // Runs even if the seek or read above failed, so that the caller gets its stream back where it
  // was; the earlier error is the one reported.
  const HRESULT restored = stream->Seek(back, STREAM_SEEK_SET, nullptr);
  if (FAILED(hr)) return hr;
  if (FAILED(restored)) return restored;
  *matches = got == kMagicBytes && std::memcmp(head, kMagic, kMagicBytes) == 0;
  return S_OK;
}

class BitmapDecoder final : public ComObject<IWICBitmapDecoder> {
 public:
  HRESULT STDMETHODCALLTYPE QueryCapability(IStream* stream, DWORD* capability) override {
    if (!stream || !capability) return E_INVALIDARG;
    *capability = 0;
    bool matches = false;
    const HRESULT hr = StartsWithMagic(stream, &matches);
    if (FAILED(hr)) return hr;
    // A stream of another format is no failure: the caller gets S_OK with capability 0.
    if (matches) {
      *capability = WICBitmapDecoderCapabilityCanDecodeAllImages |
                    WICBitmapDecoderCapabilityCanEnumerateMetadata;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, WICDecodeOptions) override {
    if (!stream) return E_INVALIDARG;
    // Held throughout the load, so of two simultaneous calls the second waits and then finds file_
    // set, instead of both loading. Loaded waits on the same lock.
    std::lock_guard<std::mutex> hold(lock_);
    if (file_) return WINCODEC_ERR_WRONGSTATE;
    return ImageFile::Load(stream, &file_);
  }
  HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override {
    if (!format) return E_INVALIDARG;
    *format = GUID_ContainerFormatVellum;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    IWICImagingFactory* factory = nullptr;
    // Works without Initialize, but COM must be initialised on the calling thread and the decoder
    // registered with WIC for the lookup by CLSID to succeed.
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    IWICComponentInfo* component = nullptr;
    hr = factory->CreateComponentInfo(CLSID_VellumWicDecoder, &component);
    // Released before hr is tested, so the failure path does not leak the factory.
    factory->Release();
    if (FAILED(hr)) return hr;
    hr = component->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(info));
    component->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override {
    return WINCODEC_ERR_PALETTEUNAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
    // Clears the output along with the error, so a caller that ignores the code does not follow a
    // stale pointer.
    if (reader) *reader = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource** preview) override {
    if (preview) *preview = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT* actual) override {
    if (actual) *actual = 0;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override {
    if (thumbnail) *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
  }
  HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* count) override {
    if (!count) return E_INVALIDARG;
    ImageFile* file = Loaded();
    if (!file) return WINCODEC_ERR_NOTINITIALIZED;
    *count = file->frameCount();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode** frame) override {
    if (!frame) return E_INVALIDARG;
    *frame = nullptr;
    ImageFile* file = Loaded();
    if (!file) return WINCODEC_ERR_NOTINITIALIZED;
    // With 3 frames, indexes 0 to 2 pass.
    if (index >= file->frameCount()) return E_INVALIDARG;
    // A frame whose records are not all in the file (a truncated file) is refused here.
    const HRESULT hr = file->CheckFrame(index);
    if (FAILED(hr)) return hr;
    *frame = NewFrameDecode(file, index);
    return *frame ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // Private, so outside code can neither delete the object nor put it on the stack. file_ is null
  // if no load succeeded.
  ~BitmapDecoder() override {
    if (file_) file_->Release();
  }
  // The pointer stays valid after the lock is dropped because file_ is set once and released only
  // in the destructor; the caller's reference to the decoder keeps that from running during a
  // call.
  ImageFile* Loaded() {
    std::lock_guard<std::mutex> hold(lock_);
    return file_;
  }

  std::mutex lock_;  // guards file_, set once by Initialize
  ImageFile* file_ = nullptr;
};

}  // namespace

// Gives null when memory runs out, instead of an exception that must not cross a COM boundary;
// callers have to check.
IWICBitmapDecoder* NewBitmapDecoder() { return new (std::nothrow) BitmapDecoder; }

}  // namespace vellum::wic
