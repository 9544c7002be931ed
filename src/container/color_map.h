// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The colour table of an animated image's header, handed out as a ColorMap
// that the decoder context owns.
#ifndef VELLUM_CONTAINER_COLOR_MAP_H_
#define VELLUM_CONTAINER_COLOR_MAP_H_

#include <cstdint>

#include "decode_context.h"
#include "result_code.h"

namespace vellum {

// Builds a new ColorMap from the table at file offset 25 (header first, at
// offset 6), replacing the context's previous one, and points *map at it.
[[nodiscard]] ResultCode ReadColorMap(DecodeContext* ctx, const uint8_t* data, int32_t size,
                                      ColorMap** map);

// Frees the context's colour map, if any, and clears the field.
void FreeColorMap(DecodeContext* ctx) noexcept;

}  // namespace vellum

#endif  // VELLUM_CONTAINER_COLOR_MAP_H_
