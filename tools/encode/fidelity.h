// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Squared-error sums and PSNR between source and decoded samples.
#ifndef VELLUM_TOOLS_ENCODE_FIDELITY_H_
#define VELLUM_TOOLS_ENCODE_FIDELITY_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellum::tools {

struct ErrorSum {
  uint64_t squared = 0;
  uint64_t samples = 0;

  // Adds `count` samples taken every `step` bytes from `first` in both spans.
  void Add(std::span<const uint8_t> a, std::span<const uint8_t> b, size_t first, size_t step,
           size_t count);
  // PSNR in dB for 8-bit samples; infinity when every sample is equal.
  double Psnr() const;
};

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_FIDELITY_H_
