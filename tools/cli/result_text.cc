// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Names and words for the decoder's result codes.
#include "cli/result_text.h"

#include <vellum/vellumDecoder.h>

#include <cstdint>

namespace vellum::tools {

namespace {

struct ResultEntry {
  int32_t code;
  const char* name;
  const char* words;
};

constexpr ResultEntry kResults[] = {
    {VELLUM_OK, "OK", "success"},
    {VELLUM_ERR_INVALID, "ERR_INVALID", "the request does not fit the image"},
    {VELLUM_ERR_CORRUPT, "ERR_CORRUPT", "the data is malformed"},
    {VELLUM_ERR_UNSUPPORTED, "ERR_UNSUPPORTED", "the image uses an unsupported feature"},
    {VELLUM_ERR_DECODE, "ERR_DECODE", "the HEVC decoder refused the frame's bitstream"},
    {VELLUM_ERR_SHORT_DATA, "ERR_SHORT_DATA", "the data ends too early"},
    {kCodecSetupFailed, "ERR_CODEC_SETUP", "the decoder could not be set up"},
};

const ResultEntry* Find(int32_t code) {
  for (const ResultEntry& e : kResults) {
    if (e.code == code) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace

std::string ResultName(int32_t code) {
  const ResultEntry* e = Find(code);
  return e != nullptr ? e->name : "result " + std::to_string(code);
}

const char* ResultWords(int32_t code) {
  const ResultEntry* e = Find(code);
  return e != nullptr ? e->words : "unknown failure";
}

std::string ResultText(int32_t code) {
  return std::string(ResultWords(code)) + " (" + ResultName(code) + ")";
}

std::string CodecSetupText(int32_t width, int32_t height) {
  // The codec's picture buffer is sized from the header: each side rounded
  // up to a multiple of 8 (W8, H8) at most 65535, and 3 x W8 x (H8 + 1)
  // bytes within 32 bits.
  constexpr int64_t kMaxRoundedSide = 65535;
  constexpr int64_t kMaxBufferBytes = INT32_MAX;
  const int64_t w8 = (static_cast<int64_t>(width) + 7) / 8 * 8;
  const int64_t h8 = (static_cast<int64_t>(height) + 7) / 8 * 8;
  std::string text = std::string(ResultWords(kCodecSetupFailed)) + " for a " +
                     std::to_string(width) + "x" + std::to_string(height) + " picture";
  if (w8 > kMaxRoundedSide || h8 > kMaxRoundedSide) {
    text += ": each side may be at most " + std::to_string(kMaxRoundedSide / 8 * 8);
  } else if (3 * w8 * (h8 + 1) > kMaxBufferBytes) {
    text += ": its buffer of 3 x " + std::to_string(w8) + " x " + std::to_string(h8 + 1) +
            " bytes is above " + std::to_string(kMaxBufferBytes);
  }
  return text + " (" + ResultName(kCodecSetupFailed) + ")";
}

}  // namespace vellum::tools
