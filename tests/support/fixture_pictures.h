// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Fixture streams and their reference pictures as tests of the image exports use them.
// Header-only, like image_decoder.h.
#ifndef VELLUM_TESTS_SUPPORT_FIXTURE_PICTURES_H_
#define VELLUM_TESTS_SUPPORT_FIXTURE_PICTURES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "reference/reference_decoder.h"

namespace vellum::test {

// The bytes of tests/fixtures/<name>.
inline std::vector<uint8_t> FixtureStream(const char* name) {
  return reference::ReadFile(std::string(VELLUM_FIXTURES_DIR) + "/" + name);
}

// A reference picture's planes back to back (they are tightly packed already): what planar
// output of the same picture holds.
inline std::vector<uint8_t> PlanarBytes(const reference::Picture& p) {
  std::vector<uint8_t> out;
  for (const auto& plane : p.planes) out.insert(out.end(), plane.begin(), plane.end());
  return out;
}

}  // namespace vellum::test

#endif  // VELLUM_TESTS_SUPPORT_FIXTURE_PICTURES_H_
