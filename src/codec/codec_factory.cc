// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The exported factories create, createX, release and releaseX.
#include "codec/ch265_dec.h"
#include "codec/h265_dec.h"
#include "platform/allocator.h"
#include "vellumCodec.h"

namespace vellum {

namespace {

template <typename Implementation, typename Interface>
Interface* CreateCodec(Interface** codec) noexcept {
  Interface* created = platform::New<Implementation>();
  if (codec) *codec = created;
  return created;
}

// One body for both release exports. Each export passes its own interface type, so the
// virtual destructor is called through the object's real base; dynamic_cast<void*> finds the
// start of the most-derived object, which is what New allocated.
template <typename Interface>
void ReleaseCodec(Interface* codec) noexcept {
  if (!codec) return;
  void* storage = dynamic_cast<void*>(codec);
  codec->~Interface();
  platform::Free(storage);
}

}  // namespace

}  // namespace vellum

extern "C" {

VELLUM_API VCodec* VELLUM_CALL create(VCodec** codec) noexcept {
  return vellum::CreateCodec<vellum::H265Dec>(codec);
}

VELLUM_API XVCodec* VELLUM_CALL createX(XVCodec** codec) noexcept {
  return vellum::CreateCodec<vellum::CH265Dec>(codec);
}

VELLUM_API void VELLUM_CALL release(VCodec* codec) noexcept {
  vellum::ReleaseCodec(codec);
}

VELLUM_API void VELLUM_CALL releaseX(XVCodec* codec) noexcept {
  vellum::ReleaseCodec(codec);
}

}  // extern "C"
