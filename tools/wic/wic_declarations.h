// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// What Debian 12's mingw-w64 headers lack of WIC: IWICBitmapSourceTransform,
// declared with Microsoft's documented method order and IID.
#ifndef VELLUM_TOOLS_WIC_WIC_DECLARATIONS_H_
#define VELLUM_TOOLS_WIC_WIC_DECLARATIONS_H_

#include <wincodec.h>

#ifdef __cplusplus
#if !defined(__IWICBitmapSourceTransform_INTERFACE_DEFINED__)
#define __IWICBitmapSourceTransform_INTERFACE_DEFINED__
// {3B16811B-6A43-4EC9-B713-3D5A0C13B940}
MIDL_INTERFACE("3b16811b-6a43-4ec9-b713-3d5a0c13b940")
IWICBitmapSourceTransform : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                               WICPixelFormatGUID* format,
                                               WICBitmapTransformOptions transform, UINT stride,
                                               UINT bufferSize, BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                         BOOL* supported) = 0;
};
// Ties the IID to the type for mingw's __uuidof, which does not read it from the string in
// MIDL_INTERFACE. The value is therefore repeated, and must stay equal to that string and to the
// DEFINE_GUID below.
__CRT_UUID_DECL(IWICBitmapSourceTransform, 0x3b16811b, 0x6a43, 0x4ec9, 0xb7, 0x13, 0x3d, 0x5a,
                0x0c, 0x13, 0xb9, 0x40)
#endif
#else  // C hosts (the tests) call it through a table of the same layout.
typedef struct IWICBitmapSourceTransform IWICBitmapSourceTransform;
// Slots are found by position, not name: the three IUnknown methods come first, then the four
// above in their declared order. With 8-byte pointers CopyPixels sits at offset 24, so moving an
// entry makes C callers invoke a different method.
typedef struct IWICBitmapSourceTransformVtbl {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(IWICBitmapSourceTransform* self, REFIID riid,
                                             void** object);
  ULONG(STDMETHODCALLTYPE* AddRef)(IWICBitmapSourceTransform* self);
  ULONG(STDMETHODCALLTYPE* Release)(IWICBitmapSourceTransform* self);
  // C has no implicit this, so the object is passed explicitly as self, here and in every other
  // slot.
  HRESULT(STDMETHODCALLTYPE* CopyPixels)(IWICBitmapSourceTransform* self, const WICRect* rect,
                                         UINT width, UINT height, WICPixelFormatGUID* format,
                                         WICBitmapTransformOptions transform, UINT stride,
                                         UINT bufferSize, BYTE* buffer);
  // Both pointers are read as well as written: the caller stores the wanted size before the call
  // and finds the closest available one afterwards.
  HRESULT(STDMETHODCALLTYPE* GetClosestSize)(IWICBitmapSourceTransform* self, UINT* width,
                                             UINT* height);
  HRESULT(STDMETHODCALLTYPE* GetClosestPixelFormat)(IWICBitmapSourceTransform* self,
                                                    WICPixelFormatGUID* format);
  // The answer arrives in supported; the HRESULT tells only whether the query worked, so callers
  // need both.
  HRESULT(STDMETHODCALLTYPE* DoesSupportTransform)(IWICBitmapSourceTransform* self,
                                                   WICBitmapTransformOptions transform,
                                                   BOOL* supported);
} IWICBitmapSourceTransformVtbl;
// Matches the start of a C++ object, whose first pointer leads to its virtual table. A call reads
// p->lpVtbl->GetClosestSize(p, &w, &h).
struct IWICBitmapSourceTransform {
  const IWICBitmapSourceTransformVtbl* lpVtbl;
};
#endif

// {3B16811B-6A43-4EC9-B713-3D5A0C13B940}
DEFINE_GUID(IID_VellumWICBitmapSourceTransform, 0x3b16811b, 0x6a43, 0x4ec9, 0xb7, 0x13, 0x3d,
            0x5a, 0x0c, 0x13, 0xb9, 0x40);

#endif  // VELLUM_TOOLS_WIC_WIC_DECLARATIONS_H_
