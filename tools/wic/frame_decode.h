// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// One frame of a VELLUM file as WIC sees it: IWICBitmapFrameDecode, and
// IWICBitmapSourceTransform for scaled decoding through the library.
#ifndef VELLUM_TOOLS_WIC_FRAME_DECODE_H_
#define VELLUM_TOOLS_WIC_FRAME_DECODE_H_

#include <wincodec.h>

#include <cstdint>

#include "image_file.h"

namespace vellum::wic {

// A new frame object holding one reference, or null when memory runs out. It holds a
// reference to file.
IWICBitmapFrameDecode* NewFrameDecode(ImageFile* file, uint32_t frame);

}  // namespace vellum::wic

#endif  // VELLUM_TOOLS_WIC_FRAME_DECODE_H_
