// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// HEVC encoding of a sequence of planes through the libx265 API, one access
// unit per picture, in the form the decoder's frame records need.
#ifndef VELLUM_TOOLS_ENCODE_HEVC_ENCODER_H_
#define VELLUM_TOOLS_ENCODE_HEVC_ENCODER_H_

#include <functional>
#include <memory>

#include "encode/source_image.h"

namespace vellum::tools {

// The smallest picture libx265 codes: one coding tree unit of 16 x 16.
inline constexpr uint32_t kMinCodedSide = 16;

struct EncoderSettings {
  // The planes' size (even for 4:2:0), which the stream's pictures have once
  // decoded. A side below 16 is coded padded to 16 (the last column or row
  // repeated) with a conformance window that crops the padding off.
  uint32_t width = 0;
  uint32_t height = 0;
  bool chroma444 = false;
  int crf = 22;  // constant rate factor, 0 (best) to 51
  bool lossless = false;
  const char* preset = "medium";  // libx265's speed preset
  // Every picture an intra picture with VPS, SPS and PPS ahead of it;
  // otherwise one intra picture first and P pictures after it.
  bool intra_only = true;
  bool animation = false;  // many pictures: memory is held to a bound
  bool full_range = false;  // signalled in the stream's VUI
};

class HevcEncoder {
 public:
  ~HevcEncoder();
  HevcEncoder(const HevcEncoder&) = delete;
  HevcEncoder& operator=(const HevcEncoder&) = delete;

  // Opens an 8-bit encoder with no B pictures and no picture reordering.
  static std::unique_ptr<HevcEncoder> Open(const EncoderSettings& settings, std::string* why);

  // Hands one picture (of the settings' size and layout) to the encoder;
  // finished access units are appended to *units.
  [[nodiscard]] bool Encode(const Planes& planes, std::vector<std::vector<uint8_t>>* units,
                            std::string* why);
  // Drains the encoder, appending the remaining access units.
  [[nodiscard]] bool Finish(std::vector<std::vector<uint8_t>>* units, std::string* why);

 private:
  struct State;
  explicit HevcEncoder(std::unique_ptr<State> state);
  bool Collect(const void* nals, uint32_t count, std::vector<std::vector<uint8_t>>* units,
               std::string* why);
  std::unique_ptr<State> state_;
};

// libx265's name for the speed preset `name` ("ultrafast" to "placebo"),
// null for a name it does not know.
[[nodiscard]] const char* FindPreset(const std::string& name);

// The encoder library's version, e.g. "3.5+1-f0c1022b6".
const char* HevcEncoderVersion();

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_HEVC_ENCODER_H_
