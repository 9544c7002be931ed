// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The picture callback a decoder context registers with its codec.
#ifndef VELLUM_API_PICTURE_CALLBACK_H_
#define VELLUM_API_PICTURE_CALLBACK_H_

#include <cstdint>

#include "base/plane_picture.h"

namespace vellum {

// A DecodeCallback. context is the DecodeContext, picture the codec's
// picture buffer (planes from its first byte) of `size` bytes, tag the tag of
// the record the picture belongs to; zero is not read. Counts the picture for
// the record chain (CountChainPicture). Does nothing more for a null context
// or picture, a size of 0 or a picture of a record other than the requested
// frame's current one. Otherwise checks the picture's width, height and chroma layout, as the
// codec reports them, against the header and against `size`, hands it to
// OutputPicture and sets the context's pictureStatus (AcceptPicture):
//   OK           the picture was written (or there was nothing to write);
//   ERR_INVALID  no codec; width or height 0; chroma layout above 1; picture
//                smaller than the header's size; 4:2:0 picture of odd width
//                or height; size too small for the reported picture; or
//                OutputPicture's ERR_INVALID;
//   ERR_CORRUPT  chroma layout other than the header's, or OutputPicture's;
//   ERR_DECODE   OutputPicture ran out of memory.
void pictureCallback(void* context, uint8_t* picture, int32_t size, uint32_t tag,
                     float zero) noexcept;

// The in-place counterpart that the context's own H265Dec calls
// (H265Dec::PlaneSink): the picture's planes and geometry come with it, and
// the same checks (bar the byte count) and verdicts apply.
void pictureSink(void* context, const PlanePicture& picture, uint32_t tag) noexcept;

}  // namespace vellum

#endif  // VELLUM_API_PICTURE_CALLBACK_H_
