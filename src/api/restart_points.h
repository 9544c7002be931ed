// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Restart points: frames whose records hold IDR pictures only, where a replay of earlier frames
// may begin instead of at the first frame.
#ifndef VELLUM_API_RESTART_POINTS_H_
#define VELLUM_API_RESTART_POINTS_H_

#include <cstdint>

#include "decode_context.h"

namespace vellum {

// A record is about to reach the codec: compares its parameter sets with those of the records
// before it, whether it then decodes or not, since libavcodec takes them either way. True when
// the record holds IDR pictures only.
[[nodiscard]] bool NoteRecord(DecodeContext* ctx, const uint8_t* payload, uint32_t size) noexcept;

// Frame `frame`, whose records begin at `pos` and hold IDR pictures only, was fed whole: notes it
// as a restart point.
void NoteRestartPoint(DecodeContext* ctx, int32_t frame, int32_t pos) noexcept;

// The latest known restart point after the first frame and not after frameIndex. Only while
// every record that reached the codec carried the same parameter sets or none: an IDR picture
// drops every reference picture, so feeding from there leaves the decoder, and every picture
// from there on, as a replay from the first frame would.
[[nodiscard]] bool FindRestartPoint(const DecodeContext& ctx, int32_t frameIndex, int32_t* frame,
                                    int32_t* pos) noexcept;

}  // namespace vellum

#endif  // VELLUM_API_RESTART_POINTS_H_
