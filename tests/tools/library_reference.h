// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The decoder library's own output for a request, as the reference that
// the tool's files are compared with.
#ifndef VELLUM_TESTS_TOOLS_LIBRARY_REFERENCE_H_
#define VELLUM_TESTS_TOOLS_LIBRARY_REFERENCE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellum::tools::testing {

struct LibraryFrame {
  int32_t result = -1;
  int32_t delay = -1;
  std::vector<uint8_t> bytes;
};

// Decodes frames 0 to last of `file` in order through one handle, each at
// width x height in `format`, and returns every frame's output.
// `chroma444` sizes the planar format.
std::vector<LibraryFrame> LibraryDecode(const std::vector<uint8_t>& file, int32_t last,
                                        int32_t format, int32_t width, int32_t height,
                                        bool chroma444);

// Output bytes of a request, counted as the public header documents them.
size_t RequestBytes(int32_t format, int32_t width, int32_t height, bool chroma444);

}  // namespace vellum::tools::testing

#endif  // VELLUM_TESTS_TOOLS_LIBRARY_REFERENCE_H_
