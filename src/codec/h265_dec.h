// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// H265Dec, the VCodec that decodes Annex-B HEVC buffers and hands every picture to a callback.
#ifndef VELLUM_CODEC_H265_DEC_H_
#define VELLUM_CODEC_H265_DEC_H_

#include <cstdint>

#include "codec/codec_object.h"
#include "codec/decoder_session.h"
#include "codec/hevc_handle.h"
#include "cpu/cpu_score.h"
#include "vellum/vellumCodec.h"

namespace vellum {

// Cuts each Decode buffer into NAL units, decodes them through an HevcHandle and copies every
// released picture into its picture buffer (layout in picture_buffer.h), then calls the
// callback with it and the tag of the Decode call running (during CTRL_DRAIN: of the last
// Decode call). Open allocates 6,144,000 plane bytes by default, grown for a larger picture.
// With the fixed-size option Open allocates 3 x (H8 + 1) x W8 plane bytes (W8, H8: the
// configured size rounded up to multiples of 8) and keeps that buffer until Close; pictures of
// more than W8 x H8 pixels, or that the buffer cannot hold, are refused, and libavcodec is told
// not to allocate pictures much larger (hevcOpen's maxPixels). 4:2:2 pictures make Decode fail.
//
// The callback runs inside Decode (or CTRL_DRAIN) and may call Control, except CTRL_DRAIN;
// it must not call Decode, Open, Close or destroy the object.
//
// A decoder context selects in-place delivery instead (DeliverInPlace): every picture then goes
// to its sink as the decoder's own planes, and no picture buffer is ever allocated. The codec
// interface has no way to select it, so hosts of H265Dec always get the copy.
class H265Dec final : public CodecObject<H265Dec, VCodec> {
 public:
  H265Dec() noexcept;
  ~H265Dec();
  H265Dec(const H265Dec&) = delete;
  H265Dec& operator=(const H265Dec&) = delete;

  // Receives a picture in place: its planes are the decoder's, valid only for the duration of
  // the call. tag is that of the Decode call that fed the picture's access unit, however late
  // the picture comes out, so a decoder context tells its records' pictures apart by the tags
  // it feeds them under. The same rules as for the callback apply.
  using PlaneSink = void(void* context, const PlanePicture& picture, uint32_t tag) noexcept;

  // From now on pictures go to sink(context, ...) instead of being copied into the picture
  // buffer and passed to the callback, and an Open allocates no buffer; the same pictures are
  // refused (above the fixed size, 4:2:2). A null sink restores the copy from the next Open.
  void DeliverInPlace(PlaneSink* sink, void* context) noexcept;

  VELLUM_REALIGN_STACK int32_t Open(OpenParams params, int32_t reserved) noexcept override;
  VELLUM_REALIGN_STACK int32_t Close() noexcept override;
  VELLUM_REALIGN_STACK int32_t GetCodecType(int32_t* type) noexcept override;
  VELLUM_REALIGN_STACK int32_t SetCallback(void* context, DecodeCallback callback,
                                           void* context2) noexcept override;
  VELLUM_REALIGN_STACK int32_t GetDefaultParams(DefaultParams** params,
                                                int32_t reserved) noexcept override;
  VELLUM_REALIGN_STACK int32_t Decode(const uint8_t* data, int32_t size, uint32_t tag,
                                      int32_t reserved) noexcept override;
  VELLUM_REALIGN_STACK int32_t Control(int32_t id, int32_t* value,
                                       int32_t reserved) noexcept override;

 private:
  enum class Outcome { kDelivered, kDecodeError, kDeliveryFailed };

  // Delivers the pictures a handle call released (`result` is that call's result).
  [[nodiscard]] Outcome DeliverReleased(int32_t result) noexcept;
  [[nodiscard]] bool DeliverPicture() noexcept;
  [[nodiscard]] int32_t Drain() noexcept;

  int32_t nominalWidth;   // OpenParams word 1; not read
  int32_t nominalHeight;  // OpenParams word 2; not read
  int32_t lastWidth;
  int32_t lastHeight;
  DecodeCallback callbackFn;
  void* callbackContext2;  // not read
  void* callbackContext;
  int32_t headerEnabled;
  int32_t fixedSize;
  int32_t configuredWidth;
  int32_t configuredHeight;
  int32_t lumaOnlyNext;    // one-shot, cleared by the next Decode past its argument checks
  int32_t skipLoopFilter;  // sticky for the object's life
  int32_t lastPicture444;
  uint32_t callTag;      // tag of the running (or last) Decode call, handed to the callback
  PlaneSink* planeSink;  // in-place delivery when set
  void* sinkContext;
  OutputPlanes planes;
  DecoderSession session;  // decoder handle, picture buffer and picture count while open
  CpuScore cpuScore;
};

}  // namespace vellum

#endif  // VELLUM_CODEC_H265_DEC_H_
