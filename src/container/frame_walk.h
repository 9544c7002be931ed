// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Frame records after the image header: the frame locate (are frame k's
// records complete?) and the delay-time walk.
#ifndef VELLUM_CONTAINER_FRAME_WALK_H_
#define VELLUM_CONTAINER_FRAME_WALK_H_

#include <cstdint>

#include "base/result_code.h"
#include "container/frame_cursor.h"

namespace vellum {

// OK when every record from the context's walk position (reset to the first
// frame when frameIndex is below walkIndex) through frame frameIndex lies
// complete in data[0..size). Changes the walk cache only by that reset; notes
// the frame marks it passes and starts at the latest one that helps.
[[nodiscard]] ResultCode LocateFrame(FrameCursor* ctx, const uint8_t* data, int32_t size,
                                     int32_t frameIndex);

// Delay value of frame frameIndex of an animated image, with the result of a
// walk from the first frame; starts at the latest frame mark or walk position
// before it and notes the marks it passes.
[[nodiscard]] ResultCode WalkDelayTime(FrameCursor* ctx, const uint8_t* data, int32_t size,
                                       int32_t frameIndex, int32_t* delay);

}  // namespace vellum

#endif  // VELLUM_CONTAINER_FRAME_WALK_H_
