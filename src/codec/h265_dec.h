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
// callback with it. Open allocates 6,144,000 plane bytes by default; with the fixed-size
// option it allocates nothing and the first picture sizes the buffer, while pictures above
// the configured size (W8 x H8: rounded up to multiples of 8) are refused. The buffer grows
// for a larger picture, so every 4:2:0 and 4:4:4 picture is delivered. 4:2:2 pictures are
// not: Decode fails.
//
// The callback runs inside Decode (or CTRL_DRAIN) and may call Control, except CTRL_DRAIN;
// it must not call Decode, Open, Close or destroy the object.
class H265Dec final : public CodecObject<H265Dec, VCodec> {
 public:
  H265Dec() noexcept;
  ~H265Dec();
  H265Dec(const H265Dec&) = delete;
  H265Dec& operator=(const H265Dec&) = delete;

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

  // Delivers the pictures a handle call released (`result` is that call's result), each with
  // the tag of the Decode call that fed it.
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
  OutputPlanes planes;
  DecoderSession session;  // decoder handle, picture buffer and picture count while open
  CpuScore cpuScore;
};

}  // namespace vellum

#endif  // VELLUM_CODEC_H265_DEC_H_
