// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The walk from the file's magic to its image header, and the parse of the
// header record into a HeaderInfo.
#ifndef VELLUM_CONTAINER_HEADER_WALK_H_
#define VELLUM_CONTAINER_HEADER_WALK_H_

#include <cstdint>

#include "base/result_code.h"
#include "vellum/vellumDecoder.h"

namespace vellum {

// Public variant, behind vellumParseHeader: writes fields bodyOffset to
// colorCount only; rejects more than 256 colours.
[[nodiscard]] ResultCode WalkHeaderPublic(const uint8_t* data, int32_t size, HeaderInfo* info);

// Decoder context variant: also sets chroma444, rgbPlanes and fullRange and
// accepts up to 65535 colours. `info` starts zeroed.
[[nodiscard]] ResultCode WalkHeaderContext(const uint8_t* data, int32_t size, HeaderInfo* info);

}  // namespace vellum

#endif  // VELLUM_CONTAINER_HEADER_WALK_H_
