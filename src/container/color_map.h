// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The colour table of an animated image's header, handed out as a ColorMap
// that the decoder context owns.
#ifndef VELLUM_CONTAINER_COLOR_MAP_H_
#define VELLUM_CONTAINER_COLOR_MAP_H_

#include <cstdint>

#include "base/result_code.h"
#include "vellum/vellumDecoder.h"

namespace vellum {

// The colour map a decoder context hands out and owns: null, or the map
// the last read built, on the C heap.
struct OwnedColorMap {
  ColorMap* colorMap;
};

// Builds a new ColorMap from the table at file offset 25 (header first, at
// offset 6), replacing the previous one, and points *map at it.
[[nodiscard]] ResultCode ReadColorMap(OwnedColorMap* ctx, const uint8_t* data, int32_t size,
                                      ColorMap** map);

// Frees the owned colour map, if any, and clears the field.
void FreeColorMap(OwnedColorMap* ctx) noexcept;

}  // namespace vellum

#endif  // VELLUM_CONTAINER_COLOR_MAP_H_
