// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Compile-time checks of the layouts of the records that cross the boundary, on every target:
// integers are 32 bits wide at fixed offsets, pointers take the target's width (4 bytes on
// 32-bit x86, Windows and Linux alike).
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "vellum/vellumCodec.h"
#include "vellum/vellumDecoder.h"

namespace {
constexpr size_t kPtr = sizeof(void*);
}  // namespace

static_assert(kPtr == 4 || kPtr == 8);
static_assert(sizeof(int32_t) == 4 && sizeof(float) == 4);

static_assert(sizeof(HeaderInfo) == 48);
static_assert(offsetof(HeaderInfo, bodyOffset) == 0);
static_assert(offsetof(HeaderInfo, width) == 4);
static_assert(offsetof(HeaderInfo, height) == 8);
static_assert(offsetof(HeaderInfo, flagBit4) == 12);
static_assert(offsetof(HeaderInfo, flagsLow) == 16);
static_assert(offsetof(HeaderInfo, imageType) == 20);
static_assert(offsetof(HeaderInfo, constantOne) == 24);
static_assert(offsetof(HeaderInfo, frameCount) == 28);
static_assert(offsetof(HeaderInfo, colorCount) == 32);
static_assert(offsetof(HeaderInfo, chroma444) == 36);
static_assert(offsetof(HeaderInfo, rgbPlanes) == 40);
static_assert(offsetof(HeaderInfo, fullRange) == 44);

static_assert(offsetof(OutputBuffer, pOutBuf) == 0);
static_assert(offsetof(OutputBuffer, reserved) == kPtr);
static_assert(offsetof(OutputBuffer, width) == kPtr + 4);
static_assert(offsetof(OutputBuffer, height) == kPtr + 8);
static_assert(offsetof(OutputBuffer, format) == kPtr + 12);
static_assert(offsetof(OutputBuffer, delayTime) == kPtr + 16);
static_assert(sizeof(OutputBuffer) == (kPtr == 4 ? 24 : 32));

static_assert(offsetof(ColorMap, colorCount) == 0);
static_assert(offsetof(ColorMap, bitDepth) == 4);
static_assert(offsetof(ColorMap, flag) == 8);
static_assert(offsetof(ColorMap, colors) == (kPtr == 4 ? 12 : 16));
static_assert(sizeof(ColorMap) == (kPtr == 4 ? 16 : 24));

static_assert(sizeof(OpenParams) == 52);
static_assert(sizeof(OpenParamsX) == 48);
static_assert(sizeof(DefaultParams) == 24);
static_assert(offsetof(DefaultParams, width) == 0);
static_assert(offsetof(DefaultParams, height) == 4);
static_assert(offsetof(DefaultParams, clockRate) == 8);
static_assert(offsetof(DefaultParams, frameRate) == 12);
static_assert(offsetof(DefaultParams, zero) == 16);
static_assert(offsetof(DefaultParams, cpuLevel) == 20);

// The picture header: three address words (32 bits on 32-bit targets), then seven 32-bit
// words, all within the 64-byte zone before the planes.
static_assert(offsetof(DecodedPictureHeader, planeY) == 0);
static_assert(offsetof(DecodedPictureHeader, planeU) == kPtr);
static_assert(offsetof(DecodedPictureHeader, planeV) == 2 * kPtr);
static_assert(offsetof(DecodedPictureHeader, strideY) == 3 * kPtr);
static_assert(offsetof(DecodedPictureHeader, strideU) == 3 * kPtr + 4);
static_assert(offsetof(DecodedPictureHeader, strideV) == 3 * kPtr + 8);
static_assert(offsetof(DecodedPictureHeader, width) == 3 * kPtr + 12);
static_assert(offsetof(DecodedPictureHeader, height) == 3 * kPtr + 16);
static_assert(offsetof(DecodedPictureHeader, zero) == 3 * kPtr + 20);
static_assert(offsetof(DecodedPictureHeader, one) == 3 * kPtr + 24);
static_assert(sizeof(DecodedPictureHeader) == (kPtr == 4 ? 40 : 56));
static_assert(sizeof(DecodedPictureHeader) <= 64);

// The codec interfaces hold nothing but the pointer to their table of operations.
static_assert(std::is_polymorphic_v<VCodec> && sizeof(VCodec) == kPtr);
static_assert(std::is_polymorphic_v<XVCodec> && sizeof(XVCodec) == kPtr);
#if VELLUM_WINDOWS_VTABLE
// Slot 0 is the destructor entry, so there is no virtual destructor that would take two.
static_assert(!std::has_virtual_destructor_v<VCodec> && !std::has_virtual_destructor_v<XVCodec>);
#else
static_assert(std::has_virtual_destructor_v<VCodec> && std::has_virtual_destructor_v<XVCodec>);
#endif
