// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Compile-time checks of the layouts of the records that cross the boundary.
#include <cstddef>
#include <cstdint>

#include "vellumCodec.h"
#include "vellumDecoder.h"

static_assert(sizeof(HeaderInfo) == 12 * sizeof(int32_t));
static_assert(offsetof(HeaderInfo, bodyOffset) == 0);
static_assert(offsetof(HeaderInfo, colorCount) == 8 * sizeof(int32_t));
static_assert(offsetof(HeaderInfo, fullRange) == 11 * sizeof(int32_t));

static_assert(offsetof(OutputBuffer, pOutBuf) == 0);
static_assert(offsetof(OutputBuffer, reserved) == sizeof(void*));
static_assert(offsetof(OutputBuffer, width) == sizeof(void*) + 4);
static_assert(offsetof(OutputBuffer, height) == sizeof(void*) + 8);
static_assert(offsetof(OutputBuffer, format) == sizeof(void*) + 12);
static_assert(offsetof(OutputBuffer, delayTime) == sizeof(void*) + 16);
static_assert(sizeof(OutputBuffer) == (sizeof(void*) == 4 ? 24 : 32));

static_assert(offsetof(ColorMap, colorCount) == 0);
static_assert(offsetof(ColorMap, bitDepth) == 4);
static_assert(offsetof(ColorMap, flag) == 8);
static_assert(offsetof(ColorMap, colors) == (sizeof(void*) == 4 ? 12 : 16));

static_assert(sizeof(OpenParams) == 13 * sizeof(int32_t));
static_assert(sizeof(OpenParamsX) == 12 * sizeof(int32_t));
static_assert(sizeof(DefaultParams) == 6 * sizeof(int32_t));
static_assert(offsetof(DefaultParams, cpuLevel) == 5 * sizeof(int32_t));
// The picture header of the codec buffer stays within its 64-byte zone.
static_assert(sizeof(DecodedPictureHeader) <= 64);
static_assert(offsetof(DecodedPictureHeader, strideY) == 3 * sizeof(void*));
static_assert(sizeof(float) == 4);
