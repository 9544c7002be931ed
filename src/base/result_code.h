// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Result codes and output formats as the library uses them internally.
#ifndef VELLUM_BASE_RESULT_CODE_H_
#define VELLUM_BASE_RESULT_CODE_H_

#include <cstdint>

#include "vellum/vellumDecoder.h"

namespace vellum {

enum ResultCode : int32_t {
  OK = VELLUM_OK,
  ERR_INVALID = VELLUM_ERR_INVALID,
  ERR_CORRUPT = VELLUM_ERR_CORRUPT,
  ERR_UNSUPPORTED = VELLUM_ERR_UNSUPPORTED,
  ERR_DECODE = VELLUM_ERR_DECODE,
  ERR_SHORT_DATA = VELLUM_ERR_SHORT_DATA,
  // Only inside context set-up; never returned by an export.
  ERR_CODEC_SETUP = 8,
};

enum OutputFormat : int32_t {
  OUT_YUV_PLANAR = VELLUM_OUT_YUV_PLANAR,
  OUT_RGB24 = VELLUM_OUT_RGB24,
  OUT_BGR24 = VELLUM_OUT_BGR24,
  OUT_RGBA = VELLUM_OUT_RGBA,
  OUT_BGRA = VELLUM_OUT_BGRA,
  OUT_RGBA_PREMULTIPLIED = VELLUM_OUT_RGBA_PREMULTIPLIED,
};

}  // namespace vellum

#endif  // VELLUM_BASE_RESULT_CODE_H_
