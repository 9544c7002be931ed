// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Signatures and result codes shared by the conversion routines, and the
// ConvertTable of routine slots that a decoder context carries.
#ifndef VELLUM_OUTPUT_CONVERT_ROUTINES_H_
#define VELLUM_OUTPUT_CONVERT_ROUTINES_H_

#include <cstdint>

#include "base/plane_picture.h"

namespace vellum {

// Result codes of the conversion routines. The output stage reports
// anything but CONV_DONE as a failed output (ERR_DECODE).
enum ConvResult : uint32_t {
  CONV_DONE = 0x80000001u,     // the routine ran
  CONV_INVALID = 0x80000002u,  // null pointer, zero size or no scratch memory; nothing written
};

// Why a conversion did not run. The routines' callers see CONV_INVALID for
// all of them (ConvResultOf); the reasons stay inside.
enum class ConvertFault : int32_t {
  kNone,
  kNullPointer,   // y, u, v or out null
  kEmpty,         // width or height 0
  kChromaLayout,  // chromaIdc neither CHROMA_420 nor CHROMA_444
  kShortStride,   // stride below the layout's minimum
  kNoMemory,      // no memory for the 4:2:0 chroma rows
};

inline constexpr uint32_t ConvResultOf(ConvertFault fault) {
  return fault == ConvertFault::kNone ? CONV_DONE : CONV_INVALID;
}

// Chroma layouts of the unbound converters.
enum ChromaIdc : int32_t {
  CHROMA_420 = 1,
  CHROMA_444 = 3,
};

// A picture converter with its chroma layout bound. Converts width x height
// pixels of `planes` into packed pixels at out (row stride width x bytes per
// pixel). Each plane has its own row stride, as a decoder hands them over:
// the luma stride at least width, the chroma strides at least
// (width + 1) / 2 (4:2:0) or width (4:4:4). fullRange non-zero selects
// full-range YUV. 4-byte layouts get alpha 255.
using ConvertRoutine = uint32_t(const PicturePlanes& planes, uint8_t* out, uint16_t width,
                                uint16_t height, uint8_t fullRange);

// The alpha-plane writer: byte 3 of each of the width x height 4-byte pixels
// at out := the alpha picture's luma sample a at the same position (rows
// `stride` bytes apart, at least width) and, when `premultiply` is set, the
// colour bytes premultiplied by it, each row right after its alpha is
// written, while the row is in cache.
using AlphaRoutine = uint32_t(const uint8_t* a, int32_t stride, uint8_t* out, uint16_t width,
                              uint16_t height, bool premultiply);

// Routine slots of a decoder context, filled once at set-up: what the output
// stage calls.
struct ConvertTable {
  ConvertRoutine* convBgr24;  // OUT_BGR24
  ConvertRoutine* convRgb24;  // OUT_RGB24
  ConvertRoutine* convRgba;   // OUT_RGBA and OUT_RGBA_PREMULTIPLIED
  ConvertRoutine* convBgra;   // OUT_BGRA
  AlphaRoutine* writeAlpha;   // alpha-plane picture of the 4-byte formats, premultiplied or not
};

}  // namespace vellum

#endif  // VELLUM_OUTPUT_CONVERT_ROUTINES_H_
