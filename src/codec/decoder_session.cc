// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Opening and closing of a codec object's decoder handle and picture buffer.
#include "codec/decoder_session.h"

#include <cstdint>

namespace vellum {

DecoderSession::~DecoderSession() {
  (void)Close();  // whether it was open does not matter here
}

bool DecoderSession::Open(size_t planeBytes, Buffer sizing, int64_t maxPixels,
                          bool holdIncomplete) noexcept {
  (void)Close();  // reopening starts afresh
  if (planeBytes > SIZE_MAX - kHeaderZoneBytes) return false;
  HevcHandle* handle = hevcOpen(maxPixels, holdIncomplete);
  if (!handle) return false;
  sizing_ = sizing;
  const bool allocate = planeBytes != 0 || sizing == Buffer::kFixed;
  if (allocate && !buffer_.Allocate(kHeaderZoneBytes + planeBytes)) {
    hevcClose(handle);
    return false;
  }
  handle_ = handle;
  return true;
}

bool DecoderSession::Close() noexcept {
  if (!handle_) return false;
  buffer_.Release();
  hevcClose(handle_);
  handle_ = nullptr;
  pictureCount_ = 0;
  return true;
}

uint8_t* DecoderSession::CopyPicture(const PictureLayout& layout, OutputPlanes* planes) noexcept {
  if (sizing_ == Buffer::kFixed ? layout.bufferBytes > buffer_.size()
                                : !buffer_.Reserve(layout.bufferBytes)) {
    return nullptr;
  }
  uint8_t* buffer = buffer_.data();
  planes->planes[0] = buffer + layout.offsetY;
  planes->planes[1] = buffer + layout.offsetU;
  planes->planes[2] = buffer + layout.offsetV;
  (void)hevcCopyPicture(handle_, planes);  // the pixel count is known already
  ++pictureCount_;
  return buffer;
}

}  // namespace vellum
