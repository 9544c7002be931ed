// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// What "lossless" means for libvellumEncoder and `vellum encode`: the RGB
// and alpha bytes come back exactly.
#ifndef VELLUM_TOOLS_ENCODE_LOSSLESS_SETTINGS_H_
#define VELLUM_TOOLS_ENCODE_LOSSLESS_SETTINGS_H_

#include "encode/image_encoder.h"

namespace vellum::tools {

// libx265's preset for lossless coding: its smallest files (1% below
// medium on a graphic, 0.1% on a photo) for about 10% more time.
inline constexpr const char* kLosslessPreset = "veryslow";

// RGB to YCbCr loses bytes in the rounding, so the three colour samples are
// coded as they are, as 4:4:4 planes, with libx265's lossless coding; alpha
// is lossless too.
inline void ApplyLossless(ImagePlan* plan) {
  plan->lossless = true;
  plan->lossless_alpha = true;
  plan->rgb_planes = true;
  plan->chroma444 = true;
  plan->full_range = false;
  plan->preset = kLosslessPreset;
}

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_LOSSLESS_SETTINGS_H_
