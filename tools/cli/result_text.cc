// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Names and words for the decoder's result codes.
#include "cli/result_text.h"

#include <vellum/vellumDecoder.h>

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

}  // namespace vellum::tools
