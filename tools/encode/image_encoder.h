// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The encoder behind libvellumEncoder and `vellum encode`: frames are coded
// as they arrive, their pictures kept in unit stores, and the file is
// written in one pass at the end.
#ifndef VELLUM_TOOLS_ENCODE_IMAGE_ENCODER_H_
#define VELLUM_TOOLS_ENCODE_IMAGE_ENCODER_H_

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "encode/hevc_encoder.h"
#include "encode/picture_planes.h"
#include "encode/unit_store.h"

namespace vellum::tools {

struct ImagePlan {
  uint32_t width = 0;  // 1 to 65535
  uint32_t height = 0;
  bool chroma444 = false;
  bool rgb_planes = false;  // R, G and B coded as three 4:4:4 planes
  bool full_range = false;  // YUV 0 to 255 (signalled in the header and the stream)
  int crf = 22;
  bool lossless = false;        // colour pictures coded lossless
  bool lossless_alpha = false;  // alpha pictures coded lossless
  const char* preset = "medium";
  std::vector<std::array<uint8_t, 3>> colors;  // colour table, written for animations only
};

// Receives the file's bytes in order; false stops the writing.
using ByteSink = std::function<bool(std::span<const uint8_t>)>;

class ImageEncoder {
 public:
  // Checks the plan; opens nothing yet.
  static std::unique_ptr<ImageEncoder> Create(const ImagePlan& plan, std::string* why);
  ~ImageEncoder();
  ImageEncoder(const ImageEncoder&) = delete;
  ImageEncoder& operator=(const ImageEncoder&) = delete;

  // An info record right after the header (after_frame -1) or after frame
  // after_frame's records; before the first frame only. Right after the
  // header there is one record of each tag: *limit is set for a second.
  [[nodiscard]] bool AddInfo(uint16_t tag, std::span<const uint8_t> body, bool* limit,
                             std::string* why, int32_t after_frame = -1);

  // Codes one frame of the plan's size. The first frame decides whether the
  // image has an alpha plane (`with_alpha`, which needs 4 bytes a pixel);
  // a later frame with alpha in an image without is refused. *limit is set
  // when the file holds no more frames.
  [[nodiscard]] bool AddFrame(const PixelRows& pixels, bool with_alpha, uint16_t delay,
                              bool* limit, std::string* why);
  // Codes one frame given as YUV planes of the coded size (Y4M input).
  [[nodiscard]] bool AddPlanes(const Planes& planes, uint16_t delay, bool* limit,
                               std::string* why);

  // Drains the encoders and writes the whole file to `sink`; on failure
  // *failure says whose it was.
  enum class FinishFailure { kEncoder, kSink, kTooLarge };
  [[nodiscard]] bool Finish(const ByteSink& sink, FinishFailure* failure, std::string* why);

  uint32_t Width() const { return plan_.width; }
  uint32_t Height() const { return plan_.height; }
  size_t Frames() const { return delays_.size(); }
  bool HasAlpha() const { return alpha_; }
  bool Finished() const { return finished_; }

 private:
  explicit ImageEncoder(const ImagePlan& plan);
  bool Open(bool animated, std::string* why);
  bool Code(Planes colour, Planes alpha, std::string* why);
  bool CodeNow(const Planes& colour, const Planes& alpha, std::string* why);
  bool OpenAndFlush(bool animated, std::string* why);
  bool Store(std::vector<std::vector<uint8_t>>* units, UnitStore* store, std::string* why);
  bool Begin(uint16_t delay, bool* limit, std::string* why);

  ImagePlan plan_;
  struct Info {
    uint16_t tag;
    std::vector<uint8_t> body;
    int32_t after_frame;
  };
  std::vector<Info> infos_;
  std::vector<uint16_t> delays_;
  bool alpha_ = false;
  bool finished_ = false;
  Planes pending_colour_;  // the first frame, until the second arrives
  Planes pending_alpha_;
  std::unique_ptr<HevcEncoder> colour_;
  std::unique_ptr<HevcEncoder> alpha_encoder_;
  UnitStore colour_units_;
  UnitStore alpha_units_;
};

// libx265's CRF for a quality of 0 (worst) to 100 (best):
// round((100 - quality) * 51 / 100).
[[nodiscard]] int CrfForQuality(int quality);
inline constexpr int kDefaultQuality = 57;  // CRF 22

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_IMAGE_ENCODER_H_
