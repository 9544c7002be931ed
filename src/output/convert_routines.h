// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Signatures and result codes shared by the conversion routines, and the
// ConvertTable of routine slots that a decoder context carries.
#ifndef VELLUM_OUTPUT_CONVERT_ROUTINES_H_
#define VELLUM_OUTPUT_CONVERT_ROUTINES_H_

#include <cstdint>

#include "base/plane_picture.h"

namespace vellum {

// Result codes of the conversion routines. The output stage does not read
// them; they tell tests and benchmarks what a routine did.
enum ConvResult : uint32_t {
  CONV_DONE = 0x80000001u,       // the routine ran
  CONV_INVALID = 0x80000002u,    // null pointer, zero size or no scratch memory; nothing written
  CONV_NO_BUFFER = 0x80000005u,  // PremultiplyAlpha was given a null buffer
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
// pixels of the planes y, u, v into packed pixels at out (row stride width x
// bytes per pixel). stride is the source luma row stride in bytes, at least
// width rounded up to even (4:2:0) or width (4:4:4); the chroma rows are
// stride / 2 bytes apart for 4:2:0 and stride bytes apart for 4:4:4. fullRange
// non-zero selects full-range YUV. 4-byte layouts get alpha 255.
using ConvertRoutine = uint32_t(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                                uint16_t width, uint16_t height, uint8_t fullRange, int32_t stride);

// The same conversion over planes that each have their own row stride, as a
// decoder hands them over: the luma stride at least width, the chroma
// strides at least (width + 1) / 2 (4:2:0) or width (4:4:4).
using PlanesConvertRoutine = uint32_t(const PicturePlanes& planes, uint8_t* out, uint16_t width,
                                      uint16_t height, uint8_t fullRange);

// An alpha-plane writer: byte 3 of every 4-byte output pixel := the alpha
// picture's luma sample, read at row stride `stride`. u and v are not read.
using AlphaRoutine = uint32_t(const uint8_t* a, const uint8_t* u, const uint8_t* v, uint8_t* out,
                              uint16_t width, uint16_t height, int32_t stride);

// The premultiplier over width x height 4-byte pixels.
using PremultiplyRoutine = uint32_t(uint8_t* out, uint16_t width, uint16_t height);

// The alpha-plane writer of the output stage: writes byte 3 of the width x
// height 4-byte pixels at out from the plane a (row stride `stride`, at least
// width) and, when `premultiply` is set, premultiplies each row right after
// its alpha is written, while the row is in cache. The bytes are those of an
// AlphaRoutine followed by the PremultiplyRoutine.
using AlphaMergeRoutine = uint32_t(const uint8_t* a, int32_t stride, uint8_t* out, uint16_t width,
                                   uint16_t height, bool premultiply);

// Routine slots of a decoder context, filled once at set-up.
struct ConvertTable {
  ConvertRoutine* convBgr24;        // OUT_BGR24
  ConvertRoutine* convRgb24;        // OUT_RGB24
  ConvertRoutine* convRgba;         // OUT_RGBA and OUT_RGBA_PREMULTIPLIED
  ConvertRoutine* convBgra;         // OUT_BGRA
  AlphaRoutine* writeAlpha;         // alpha-plane picture of the 4-byte formats
  PremultiplyRoutine* premultiply;  // OUT_RGBA_PREMULTIPLIED after the alpha plane
  // What the output stage calls: the converters above over planes with
  // their own strides, and the alpha merge with premultiplication fused.
  PlanesConvertRoutine* planesBgr24;
  PlanesConvertRoutine* planesRgb24;
  PlanesConvertRoutine* planesRgba;
  PlanesConvertRoutine* planesBgra;
  AlphaMergeRoutine* mergeAlpha;
};

}  // namespace vellum

#endif  // VELLUM_OUTPUT_CONVERT_ROUTINES_H_
