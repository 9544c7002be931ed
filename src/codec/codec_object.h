// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The base of every class that implements VCodec or XVCodec.
#ifndef VELLUM_CODEC_CODEC_OBJECT_H_
#define VELLUM_CODEC_CODEC_OBJECT_H_

#include "base/allocator.h"
#include "platform/stack_realign.h"
#include "vellum/vellumCodec.h"

namespace vellum {

// CodecObject<Derived, Interface> supplies what the interface's table layout needs of an
// implementation. With the Windows layout that is slot 0, the destructor entry: it runs
// ~Derived and, when bit 0 of flags is set, frees the object, which must then come from
// base::New. Elsewhere the interface's virtual destructor is enough.
template <typename Derived, typename Interface>
class CodecObject : public Interface {
#if VELLUM_WINDOWS_VTABLE
 public:
  VELLUM_REALIGN_STACK void* VELLUM_METHOD
  DeletingDestructor(unsigned int flags) noexcept override {
    Derived* self = static_cast<Derived*>(this);
    self->~Derived();
    if (flags & 1u) base::Free(self);
    return self;
  }
#endif
};

// Destroys an object made by base::New through its interface and frees it.
template <typename Interface>
void DestroyCodecObject(Interface* codec) noexcept {
  if (!codec) return;
#if VELLUM_WINDOWS_VTABLE
  codec->DeletingDestructor(1);
#else
  // dynamic_cast<void*> finds the start of the most-derived object, which is what New
  // allocated.
  void* storage = dynamic_cast<void*>(codec);
  codec->~Interface();
  base::Free(storage);
#endif
}

}  // namespace vellum

#endif  // VELLUM_CODEC_CODEC_OBJECT_H_
