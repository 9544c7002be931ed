// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PSNR = 10 log10(255^2 / mean squared error).
#include "encode/fidelity.h"

#include <cmath>
#include <limits>

namespace vellum::tools {

void ErrorSum::Add(std::span<const uint8_t> a, std::span<const uint8_t> b, size_t first,
                   size_t step, size_t count) {
  for (size_t k = 0, i = first; k < count && i < a.size() && i < b.size(); ++k, i += step) {
    int d = static_cast<int>(a[i]) - static_cast<int>(b[i]);
    squared += static_cast<uint64_t>(d * d);
    ++samples;
  }
}

double ErrorSum::Psnr() const {
  if (squared == 0) {
    return std::numeric_limits<double>::infinity();
  }
  double mse = static_cast<double>(squared) / static_cast<double>(samples);
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace vellum::tools
