// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The exported factories create, createX, release and releaseX.
#include "base/allocator.h"
#include "codec/ch265_dec.h"
#include "codec/codec_object.h"
#include "codec/h265_dec.h"
#include "platform/stack_realign.h"
#include "vellum/vellumCodec.h"

namespace vellum {

namespace {

template <typename Implementation, typename Interface>
Interface* CreateCodec(Interface** codec) noexcept {
  Interface* created = base::New<Implementation>();
  if (codec) *codec = created;
  return created;
}

}  // namespace

}  // namespace vellum

extern "C" {

VELLUM_API VELLUM_REALIGN_STACK VCodec* VELLUM_CALL create(VCodec** codec) noexcept {
  return vellum::CreateCodec<vellum::H265Dec>(codec);
}

VELLUM_API VELLUM_REALIGN_STACK XVCodec* VELLUM_CALL createX(XVCodec** codec) noexcept {
  return vellum::CreateCodec<vellum::CH265Dec>(codec);
}

VELLUM_API VELLUM_REALIGN_STACK void VELLUM_CALL release(VCodec* codec) noexcept {
  vellum::DestroyCodecObject(codec);
}

VELLUM_API VELLUM_REALIGN_STACK void VELLUM_CALL releaseX(XVCodec* codec) noexcept {
  vellum::DestroyCodecObject(codec);
}

}  // extern "C"
