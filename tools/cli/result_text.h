// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The tool's table of decoder result codes: names and plain words.
#ifndef VELLUM_TOOLS_CLI_RESULT_TEXT_H_
#define VELLUM_TOOLS_CLI_RESULT_TEXT_H_

#include <cstdint>
#include <string>

namespace vellum::tools {

// Result code returned by no export: vellumDecCreate gave no handle although
// the header parsed, so the decoder could not be set up.
inline constexpr int32_t kCodecSetupFailed = 8;

// "OK", "ERR_INVALID", ..., "ERR_CODEC_SETUP"; "result N" for other values.
[[nodiscard]] std::string ResultName(int32_t code);

// What the code means, in a few words, e.g. "the data ends too early".
[[nodiscard]] const char* ResultWords(int32_t code);

// "<words> (<NAME>)", the tail of every failure line.
[[nodiscard]] std::string ResultText(int32_t code);

// The failure line's text when vellumDecCreate gave no handle for a header
// of this size: names the size and, when the size is what the codec refuses,
// the limit it passes.
[[nodiscard]] std::string CodecSetupText(int32_t width, int32_t height);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_RESULT_TEXT_H_
