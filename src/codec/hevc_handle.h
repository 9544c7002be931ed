// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The HEVC decoder handle: the only code that drives libavcodec, fed one NAL unit at a time.
#ifndef VELLUM_CODEC_HEVC_HANDLE_H_
#define VELLUM_CODEC_HEVC_HANDLE_H_

#include <cstdint>

#include "base/plane_picture.h"

namespace vellum {

// An open HEVC decoder. Opaque; made by hevcOpen, destroyed by hevcClose.
struct HevcHandle;

// chromaFormat values of PictureInfo.
enum ChromaFormat : int32_t {
  kChroma420 = 0,
  kChroma422 = 1,
  kChroma444 = 2,
};

// The picture released by the last decode call.
struct PictureInfo {
  int32_t strides[3];  // row strides in bytes of the decoder's Y, U and V planes
  int32_t bitDepth;    // always 8
  int32_t width;       // visible width: conformance window applied
  int32_t height;      // visible height
  int32_t zero0;
  int32_t zero1;
  int32_t pictureOrderCount;  // not exposed by libavcodec: 0
  int32_t zero2;
  int32_t chromaFormat;  // ChromaFormat
  int64_t timestamp;     // always 0
};

// Destinations of hevcCopyPicture: tightly packed Y, U and V planes. Y has stride width; each
// chroma plane has the chroma width as stride. The caller provides width * height bytes for Y
// and chroma width * chroma height bytes for U and for V.
struct OutputPlanes {
  uint8_t* planes[3];
  PictureInfo info;
};

// Opens a decoder: one thread, no checksum verification, no cropping by libavcodec, slice errors
// failing the access unit. libavcodec's log lines are silenced: with the lean libavcodec all of
// them, with the system's those logged on this decoder's context. maxPixels, when positive,
// bounds the pictures libavcodec allocates (max_pixels: a larger picture fails its access unit);
// 0 keeps libavcodec's own bound.
//
// holdIncomplete: a caller's buffer may end inside a picture, whose further slice segments come
// in later calls. A picture that the end of a buffer leaves with blocks undecoded is then held
// open instead of failing, and the units that follow continue it (the lean libavcodec's
// patches); it is reported once complete. The first unit that begins another picture or access
// unit, or a drain, gives it up: hevcTakeLostPicture then reports it. Without holdIncomplete
// every buffer is taken to end its picture, and an incomplete picture fails at once. The
// system's libavcodec tells no incomplete picture apart, so there it changes nothing.
//
// Null when allocation or opening fails.
[[nodiscard]] HevcHandle* hevcOpen(int64_t maxPixels = 0, bool holdIncomplete = false) noexcept;

// Takes one NAL unit: `size` bytes after its start code, emulation-prevention bytes in place.
// The handle collects the units of an access unit and hands the access unit to libavcodec
// when a unit begins the next one (see BeginsAccessUnit) or when the caller's buffer ends
// (hevcEndOfBuffer). Pictures left undelivered by an earlier call are dropped first. Empty
// units are skipped.
// Returns a positive value when a picture is ready for hevcGetPictureInfo / hevcCopyPicture
// (more may follow: hevcNextPicture), 0 when none is, -1 on failure: a negative size, a
// decoding error of the access unit handed over, or a stream that is not 8-bit 4:2:0, 4:2:2
// or 4:4:4. After -1 the handle holds neither units nor pictures.
[[nodiscard]] int32_t hevcDecode(HevcHandle* handle, const uint8_t* unit, int32_t size) noexcept;

// hevcDecode with decoder options. skipChromaIntraPrediction allows the chroma of this call's
// pictures to be wrong; it is not acted on, since normal decoding meets it. skipInLoopFilters,
// once true, turns deblocking and SAO off for every picture handed over from then on. A false
// argument turns nothing off. On failure (except a negative size) writes
// "Error while decoding frame \n" to standard error.
[[nodiscard]] int32_t hevcDecodeWithFlags(HevcHandle* handle, const uint8_t* unit, int32_t size,
                                          bool skipChromaIntraPrediction,
                                          bool skipInLoopFilters) noexcept;

// The caller's buffer has ended: hands over the collected units, taking them as a whole
// access unit, or with holdIncomplete as possibly the first part of one. Results as hevcDecode; with reportErrors, failures print the message of hevcDecodeWithFlags.
[[nodiscard]] int32_t hevcEndOfBuffer(HevcHandle* handle, bool reportErrors) noexcept;

// End of stream: hands over the collected units, releases every picture the decoder holds (all
// of them become ready, in output order), then resets the decoder so that a new stream can
// follow: reference pictures are dropped, parameter sets are kept. Results as hevcEndOfBuffer;
// the reset happens on failure too.
[[nodiscard]] int32_t hevcDrain(HevcHandle* handle, bool reportErrors) noexcept;

// Tags the access units handed to libavcodec from now on; each released picture carries the
// tag of the access unit that began it (hevcPictureTag). 0 until set.
void hevcSetTag(HevcHandle* handle, uint32_t tag) noexcept;

// The current picture's tag; 0 when there is none.
[[nodiscard]] uint32_t hevcPictureTag(const HevcHandle* handle) noexcept;

// Done with the current picture: positive when the next released picture is ready, else 0.
[[nodiscard]] int32_t hevcNextPicture(HevcHandle* handle) noexcept;

// True once after a picture held open was given up (see hevcOpen); with reportErrors it prints
// the message of hevcDecodeWithFlags.
[[nodiscard]] bool hevcTakeLostPicture(HevcHandle* handle, bool reportErrors) noexcept;

// Drops the collected units and every undelivered picture (after a failed delivery).
void hevcDiscard(HevcHandle* handle) noexcept;

// Describes the current picture; all zero when there is none.
void hevcGetPictureInfo(HevcHandle* handle, PictureInfo* info) noexcept;

// Copies the visible area of the current picture into planes->planes and refills planes->info.
// The chroma layout is taken from the picture itself, never from planes->info, so the copy
// cannot read outside the decoder's planes. Returns width * height; 0 when there is no
// picture or a destination is null.
int32_t hevcCopyPicture(HevcHandle* handle, OutputPlanes* planes) noexcept;

// Describes the visible window of the current 4:2:0 or 4:4:4 picture in place: plane pointers
// at the window's first samples and the decoder's strides, its visible size and layout. Valid
// until the next call that takes a unit, moves to the next picture, drains, discards or closes.
// False, with *picture untouched, when there is no picture, it is 4:2:2 or a stride is shorter
// than its plane's row.
[[nodiscard]] bool hevcViewPicture(const HevcHandle* handle, PlanePicture* picture) noexcept;

// Closes the decoder and frees everything of the handle, the handle included. Null is ignored.
void hevcClose(HevcHandle* handle) noexcept;

}  // namespace vellum

#endif  // VELLUM_CODEC_HEVC_HANDLE_H_
