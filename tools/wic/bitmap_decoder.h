// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The codec's IWICBitmapDecoder.
#ifndef VELLUM_TOOLS_WIC_BITMAP_DECODER_H_
#define VELLUM_TOOLS_WIC_BITMAP_DECODER_H_

#include <wincodec.h>

namespace vellum::wic {

// A new, uninitialised decoder holding one reference, or null when memory runs out.
IWICBitmapDecoder* NewBitmapDecoder();

}  // namespace vellum::wic

#endif  // VELLUM_TOOLS_WIC_BITMAP_DECODER_H_
