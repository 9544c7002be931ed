// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ScratchPicture: the temporary YUV picture a scaled output is built in.
#ifndef VELLUM_OUTPUT_SCRATCH_PICTURE_H_
#define VELLUM_OUTPUT_SCRATCH_PICTURE_H_

#include <cstdint>

namespace vellum {

// One heap block holding tightly packed planes, released on destruction:
//   4:2:0 (even width TW and height TH), (3 x TW x TH) / 2 bytes:
//     Y at 0 stride TW; U at TW x TH, V at TW x TH + (TW x TH) / 4,
//     both stride TW / 2;
//   4:4:4, 3 x TW x TH bytes: Y, U, V at 0, TW x TH, 2 x TW x TH, stride TW.
class ScratchPicture {
 public:
  ScratchPicture() = default;
  ~ScratchPicture();
  ScratchPicture(const ScratchPicture&) = delete;
  ScratchPicture& operator=(const ScratchPicture&) = delete;

  // False, with nothing allocated, when a size is not positive, a 4:2:0 size
  // is odd, the block does not fit in memory's address range or the
  // allocation fails.
  [[nodiscard]] bool Allocate(int32_t width, int32_t height, bool chroma444) noexcept;

  uint8_t* y() const { return y_; }
  uint8_t* u() const { return u_; }
  uint8_t* v() const { return v_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  uint8_t* y_ = nullptr;  // start of the block
  uint8_t* u_ = nullptr;
  uint8_t* v_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace vellum

#endif  // VELLUM_OUTPUT_SCRATCH_PICTURE_H_
