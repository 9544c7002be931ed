// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The exported decoding functions: argument guards in front of the workers.
#include "vellum/vellumDecoder.h"

#include "container/additional_info.h"
#include "container/color_map.h"
#include "container/frame_walk.h"
#include "container/header_walk.h"
#include "context.h"
#include "decode_driver.h"
#include "platform/stack_realign.h"

namespace {

// Puts a C interface over the C++ workers: a handle is a DecodeContext passed as a void pointer,
// made by vellumDecCreate and given back to vellumDecDestroy. The calls in between work on that
// one context, so the walk position left by one vellumDecodeImage is where the next may carry on.
// The guards here turn away null handles and unusable arguments with ERR_INVALID before a worker
// runs. Header parsing and the version query need no handle.
constexpr int32_t kInterfaceVersion = 40;
constexpr int32_t kMaxOutputSide = 65535;

// The cast checks nothing: the handle must be one that vellumDecCreate returned and that has not
// been destroyed.
vellum::DecodeContext* AsContext(void* handle) {
  return static_cast<vellum::DecodeContext*>(handle);
}

}  // namespace

extern "C" {

// Returns null on any failure, whether in the header or the codec set-up, so the caller learns no
// result code.
VELLUM_API VELLUM_REALIGN_STACK void* VELLUM_CALL vellumDecCreate(const uint8_t* pData,
                                                                  int32_t size) {
  return vellum::CreateContext(pData, size);
}

// A null handle is allowed, because DestroyContext returns at once for it.
VELLUM_API VELLUM_REALIGN_STACK void VELLUM_CALL vellumDecDestroy(void* handle) {
  vellum::DestroyContext(AsContext(handle));
}

VELLUM_API VELLUM_REALIGN_STACK int32_t VELLUM_CALL vellumDecodeImage(
    void* handle, const uint8_t* pData, int32_t size, int32_t frameIndex, OutputBuffer* out) {
  // DecodeImage reads through both pointers without testing them. It does test pData and the
  // output pixels itself, so they are not repeated here.
  if (!handle || !out || out->width < 1 || out->height < 1) return vellum::ERR_INVALID;
  // The converters and the scaler take 16-bit sizes.
  if (out->width > kMaxOutputSide || out->height > kMaxOutputSide) return vellum::ERR_INVALID;
  return vellum::DecodeImage(AsContext(handle), pData, size, frameIndex, out);
}

VELLUM_API VELLUM_REALIGN_STACK int32_t VELLUM_CALL vellumParseHeader(const uint8_t* pData,
                                                                      int32_t size,
                                                                      HeaderInfo* info) {
  if (!info) return vellum::ERR_INVALID;
  return vellum::WalkHeaderPublic(pData, size, info);
}

VELLUM_API VELLUM_REALIGN_STACK int32_t VELLUM_CALL vellumGetColorMap(void* handle,
                                                                      const uint8_t* pData,
                                                                      int32_t size,
                                                                      ColorMap** map) {
  if (!handle || !map) return vellum::ERR_INVALID;
  return vellum::ReadColorMap(AsContext(handle), pData, size, map);
}

VELLUM_API VELLUM_REALIGN_STACK int32_t VELLUM_CALL vellumGetDelayTime(
    void* handle, const uint8_t* pData, int32_t size, int32_t frameIndex, int32_t* delay) {
  if (!handle) return vellum::ERR_INVALID;
  return vellum::WalkDelayTime(AsContext(handle), pData, size, frameIndex, delay);
}

// Runs the same LocateFrame step that DecodeImage requires to return OK before it feeds the codec.
VELLUM_API VELLUM_REALIGN_STACK int32_t VELLUM_CALL vellumCanDecode(void* handle,
                                                                    const uint8_t* pData,
                                                                    int32_t size,
                                                                    int32_t frameIndex) {
  if (!handle) return vellum::ERR_INVALID;
  return vellum::LocateFrame(AsContext(handle), pData, size, frameIndex);
}

VELLUM_API VELLUM_REALIGN_STACK int32_t VELLUM_CALL
vellumGetAdditionalInfo(void* handle, const uint8_t* pData, int32_t size, uint32_t tag,
                        uint8_t** infoData, int32_t* infoSize) {
  if (!handle || !infoData || !infoSize) return vellum::ERR_INVALID;
  return vellum::WalkAdditionalInfo(AsContext(handle), pData, size, tag, infoData, infoSize);
}

VELLUM_API VELLUM_REALIGN_STACK int32_t VELLUM_CALL vellumDecGetVersion(void) {
  return kInterfaceVersion;
}

}  // extern "C"
