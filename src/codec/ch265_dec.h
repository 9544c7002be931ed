// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// CH265Dec, the XVCodec that decodes Annex-B HEVC buffers and returns the last picture.
#ifndef VELLUM_CODEC_CH265_DEC_H_
#define VELLUM_CODEC_CH265_DEC_H_

#include <cstdint>

#include "codec/codec_object.h"
#include "codec/decoder_session.h"
#include "codec/hevc_handle.h"
#include "vellum/vellumCodec.h"

namespace vellum {

// Decodes like H265Dec, without callback or decoder options, and reports the last picture a
// Decode call released through its out-arguments. 4:2:0 and 4:4:4 pictures are laid out as in
// picture_buffer.h; the buffer (6,144,000 plane bytes at Open) grows for larger pictures.
// 4:2:2 pictures make Decode fail.
//
// A Decode call whose buffer is one end-of-bitstream unit (00 00 01 4A 01) and nothing else is a
// drain: the first such call releases every picture the decoder holds back, resets the decoder
// for a new stream (references dropped, parameter sets kept) and reports the first picture in
// output order; each following one reports the next, and a call that finds none left reports
// nothing (out-arguments unwritten) and returns 1. Any other Decode call drops the pictures a
// drain left.
class CH265Dec final : public CodecObject<CH265Dec, XVCodec> {
 public:
  CH265Dec() noexcept;
  ~CH265Dec();
  CH265Dec(const CH265Dec&) = delete;
  CH265Dec& operator=(const CH265Dec&) = delete;

  VELLUM_REALIGN_STACK int32_t Open(OpenParamsX params) noexcept override;
  VELLUM_REALIGN_STACK int32_t Close() noexcept override;
  VELLUM_REALIGN_STACK int32_t Decode(const uint8_t* data, int32_t size, uint8_t** picture,
                                      int32_t* pictureSize) noexcept override;
  VELLUM_REALIGN_STACK int32_t Control(int32_t id, int32_t* value,
                                       int32_t reserved) noexcept override;

 private:
  // Delivers the pictures a handle call released; false on a decoding error or a picture that
  // cannot be delivered.
  [[nodiscard]] bool DeliverReleased(int32_t result, uint8_t** picture,
                                     int32_t* pictureSize) noexcept;
  [[nodiscard]] bool DeliverPicture(uint8_t** picture, int32_t* pictureSize) noexcept;
  // One drain request; false when a picture cannot be delivered.
  [[nodiscard]] bool Drain(uint8_t** picture, int32_t* pictureSize) noexcept;

  int32_t lastWidth;
  int32_t lastHeight;
  int32_t nominalWidth;   // OpenParamsX word 1; not read
  int32_t nominalHeight;  // OpenParamsX word 2; not read
  int32_t headerEnabled;
  bool draining;  // a drain released pictures, the current one already handed over
  OutputPlanes planes;
  DecoderSession session;  // decoder handle, picture buffer and picture count while open
};

}  // namespace vellum

#endif  // VELLUM_CODEC_CH265_DEC_H_
