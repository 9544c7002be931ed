// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Creation, codec set-up and teardown of a DecodeContext.
#ifndef VELLUM_API_CONTEXT_H_
#define VELLUM_API_CONTEXT_H_

#include <cstdint>

#include "base/result_code.h"
#include "decode_context.h"

namespace vellum {

// Parses the header of data[0..size) and sets up a context with an open
// codec; null on any failure, with everything created so far released.
[[nodiscard]] DecodeContext* CreateContext(const uint8_t* data, int32_t size) noexcept;

// Makes the context's codec the way the create export does; tests pass
// their own to watch the set-up.
using CodecFactory = VCodec*(VELLUM_CALL*)(VCodec** codec);

// Set-up of a zeroed context from a parsed header: codec, buffer size,
// callback, ConvertTable. OK, ERR_UNSUPPORTED or ERR_CODEC_SETUP; on failure
// the codec is destroyed again. Without a factory the context makes its own
// H265Dec and has it deliver pictures in place (its planes straight to the
// output stage, no copy); a factory's codec delivers through the callback.
[[nodiscard]] ResultCode SetUpContext(DecodeContext* ctx, const HeaderInfo& info,
                                      CodecFactory factory = nullptr) noexcept;

// Releases the colour map, closes and destroys the codec, frees the context.
void DestroyContext(DecodeContext* ctx) noexcept;

}  // namespace vellum

#endif  // VELLUM_API_CONTEXT_H_
