// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// DecoderSession: the open state that H265Dec and CH265Dec share, with its opening and closing.
#ifndef VELLUM_CODEC_DECODER_SESSION_H_
#define VELLUM_CODEC_DECODER_SESSION_H_

#include <cstddef>
#include <cstdint>

#include "codec/hevc_handle.h"
#include "codec/picture_buffer.h"

namespace vellum {

// What a codec object holds while it is open: a decoder handle, the picture buffer and the
// count of pictures delivered since Open. Open from a successful Open until Close or
// destruction.
class DecoderSession {
 public:
  DecoderSession() noexcept = default;
  ~DecoderSession();
  DecoderSession(const DecoderSession&) = delete;
  DecoderSession& operator=(const DecoderSession&) = delete;

  // How the picture buffer is sized.
  enum class Buffer {
    kGrowing,  // planeBytes at Open (none when 0), grown for a larger picture
    kFixed,    // planeBytes at Open, kept until Close; a larger picture is refused
  };

  // Closes the session if it is open, then opens a handle (hevcOpen with maxPixels and
  // holdIncomplete) and allocates a picture buffer of kHeaderZoneBytes + planeBytes bytes, none
  // for a growing buffer of 0 plane bytes. False when either fails; the session is closed then
  // and holds nothing.
  [[nodiscard]] bool Open(size_t planeBytes, Buffer sizing, int64_t maxPixels,
                          bool holdIncomplete) noexcept;

  // Frees the picture buffer, closes the handle and resets the picture count. True if the
  // session was open; a closed session is left as it is.
  bool Close() noexcept;

  bool IsOpen() const noexcept { return handle_ != nullptr; }
  HevcHandle* handle() const noexcept { return handle_; }

  // Makes room for a picture of `layout`, copies the handle's released picture into the
  // buffer at the layout's plane offsets and counts it. Returns the buffer, or null when a
  // growing buffer could not grow or a fixed one is too small.
  [[nodiscard]] uint8_t* CopyPicture(const PictureLayout& layout, OutputPlanes* planes) noexcept;

 private:
  HevcHandle* handle_ = nullptr;
  PictureBuffer buffer_;
  Buffer sizing_ = Buffer::kGrowing;
  int32_t pictureCount_ = 0;
};

}  // namespace vellum

#endif  // VELLUM_CODEC_DECODER_SESSION_H_
