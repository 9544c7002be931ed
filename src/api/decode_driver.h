// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The image decode driver behind vellumDecodeImage.
#ifndef VELLUM_API_DECODE_DRIVER_H_
#define VELLUM_API_DECODE_DRIVER_H_

#include <cstdint>

#include "base/result_code.h"
#include "decode_context.h"

namespace vellum {

// Feeds the codec every frame from the walk position through frameIndex and
// lets the picture callback write the requested one into out->pOutBuf.
// `ctx` and `out` are non-null and the request size is 1 to 65535.
[[nodiscard]] ResultCode DecodeImage(DecodeContext* ctx, const uint8_t* data, int32_t size,
                                     int32_t frameIndex, OutputBuffer* out) noexcept;

}  // namespace vellum

#endif  // VELLUM_API_DECODE_DRIVER_H_
