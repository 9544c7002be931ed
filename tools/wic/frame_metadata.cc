// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
#include "frame_metadata.h"

#include <cwchar>
#include <new>

#include "module.h"
#include "vellum_wic_ids.h"

namespace vellum::wic {

namespace {

constexpr wchar_t kDelayName[] = L"/grctlext/Delay";

// Holds the delay by value, so a reader needs no reference to the file or the frame it came from.
class FrameMetadata final : public ComObject<IWICMetadataQueryReader> {
 public:
  explicit FrameMetadata(uint16_t delay) : delay_(delay) {}

  HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override {
    if (!format) return E_INVALIDARG;
    *format = GUID_ContainerFormatVellum;
    return S_OK;
  }
  // The length, 2, counts the slash and the terminator. It is set before the other checks, so a
  // host can pass a null location to learn the size, and a capacity of 1 fails with the needed
  // length known.
  HRESULT STDMETHODCALLTYPE GetLocation(UINT capacity, WCHAR* location, UINT* length) override {
    // The frame's root, "/".
    if (!length) return E_INVALIDARG;
    *length = 2;
    if (!location) return S_OK;
    if (capacity < 2) return WINCODEC_ERR_INSUFFICIENTBUFFER;
    location[0] = L'/';
    location[1] = L'\0';
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override {
    if (!name) return E_INVALIDARG;
    // Case is ignored: "/GRCTLEXT/delay" matches as well.
    if (_wcsicmp(name, kDelayName) != 0) return WINCODEC_ERR_PROPERTYNOTFOUND;
    // With a null value the call only tells whether the name exists. PropVariantInit frees nothing
    // that value held before.
    if (value) {
      PropVariantInit(value);
      value->vt = VT_UI2;
      value->uiVal = delay_;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEnumerator(IEnumString** names) override {
    if (names) *names = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~FrameMetadata() override = default;
  const uint16_t delay_;
};

}  // namespace

IWICMetadataQueryReader* NewFrameMetadata(uint16_t delay) {
  return new (std::nothrow) FrameMetadata(delay);
}

}  // namespace vellum::wic
