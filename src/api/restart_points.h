// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Restart points: frames whose records hold IDR pictures only, where a replay of earlier frames
// may begin instead of at the first frame.
#ifndef VELLUM_API_RESTART_POINTS_H_
#define VELLUM_API_RESTART_POINTS_H_

#include <cstdint>

#include "decode_context.h"

namespace vellum {

// Frame `frame`, whose records begin at `pos`, was fed whole: compares the parameter sets of
// its records with those fed before and, when each record holds IDR pictures only, notes the
// frame as a restart point. alphaPayload is null for an image without an alpha plane.
void NoteFedFrame(DecodeContext* ctx, int32_t frame, int32_t pos, const uint8_t* colourPayload,
                  uint32_t colourSize, const uint8_t* alphaPayload, uint32_t alphaSize) noexcept;

// The latest known restart point after the first frame and not after frameIndex. Only while
// every record fed so far carried the same parameter sets or none: an IDR picture drops every
// reference picture, so feeding from there leaves the decoder, and every picture from there
// on, as a replay from the first frame would.
[[nodiscard]] bool FindRestartPoint(const DecodeContext& ctx, int32_t frameIndex, int32_t* frame,
                                    int32_t* pos) noexcept;

}  // namespace vellum

#endif  // VELLUM_API_RESTART_POINTS_H_
