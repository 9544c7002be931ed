// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The metadata of an animation frame, through IWICMetadataQueryReader: its
// delay as "/grctlext/Delay" (VT_UI2, hundredths of a second), the name and
// unit under which WIC's animation hosts read a frame's delay.
#ifndef VELLUM_TOOLS_WIC_FRAME_METADATA_H_
#define VELLUM_TOOLS_WIC_FRAME_METADATA_H_

#include <wincodec.h>

#include <cstdint>

namespace vellum::wic {

// A new reader holding one reference, or null when memory runs out.
IWICMetadataQueryReader* NewFrameMetadata(uint16_t delay);

}  // namespace vellum::wic

#endif  // VELLUM_TOOLS_WIC_FRAME_METADATA_H_
