// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ImageDecoder: a decoder handle over an exact-size copy of a file, for tests
// of the image exports. Header-only, so the support library needs no link to
// the decoder.
#ifndef VELLUM_TESTS_SUPPORT_IMAGE_DECODER_H_
#define VELLUM_TESTS_SUPPORT_IMAGE_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/exact_buffer.h"
#include "vellum/vellumDecoder.h"

namespace vellum::test {

class ImageDecoder {
 public:
  explicit ImageDecoder(const std::vector<uint8_t>& file) : buffer_(file) {
    handle_ = vellumDecCreate(buffer_.data(), buffer_.size());
  }
  ~ImageDecoder() { vellumDecDestroy(handle_); }
  ImageDecoder(const ImageDecoder&) = delete;
  ImageDecoder& operator=(const ImageDecoder&) = delete;

  void* handle() const { return handle_; }
  const uint8_t* data() const { return buffer_.data(); }
  int32_t size() const { return buffer_.size(); }

  // Decodes frame k into a fresh buffer of `bytes` bytes pre-filled with `fill`.
  int32_t Decode(int32_t k, int32_t width, int32_t height, int32_t format, size_t bytes,
                 std::vector<uint8_t>* pixels, int32_t* delay = nullptr, uint8_t fill = 0xEE) {
    pixels->assign(bytes, fill);
    OutputBuffer out = {pixels->data(), 0, width, height, format, -1};
    int32_t rc = vellumDecodeImage(handle_, buffer_.data(), buffer_.size(), k, &out);
    if (delay) *delay = out.delayTime;
    return rc;
  }

 private:
  ExactBuffer buffer_;
  void* handle_ = nullptr;
};

}  // namespace vellum::test

#endif  // VELLUM_TESTS_SUPPORT_IMAGE_DECODER_H_
