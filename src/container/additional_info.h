// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Lookup of additional-info records (tagged segments after the image header).
#ifndef VELLUM_CONTAINER_ADDITIONAL_INFO_H_
#define VELLUM_CONTAINER_ADDITIONAL_INFO_H_

#include <cstdint>

#include "base/result_code.h"
#include "container/frame_cursor.h"

namespace vellum {

// Finds the first segment after the header whose 16-bit tag equals `tag`; on
// OK *infoData points at its body inside data and *infoSize is its length.
[[nodiscard]] ResultCode WalkAdditionalInfo(const FrameCursor* ctx, const uint8_t* data,
                                            int32_t size, uint32_t tag, uint8_t** infoData,
                                            int32_t* infoSize);

}  // namespace vellum

#endif  // VELLUM_CONTAINER_ADDITIONAL_INFO_H_
