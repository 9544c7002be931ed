// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Reference decodes through the public interface, as any host makes them.
#include "library_reference.h"

#include <vellum/vellumDecoder.h>

namespace vellum::tools::testing {

// Decodes a file through the library's C interface to get reference frames. RequestBytes works out
// how large one output is, and LibraryDecode allocates that much for every frame before asking the
// decoder to fill it.
size_t RequestBytes(int32_t format, int32_t width, int32_t height, bool chroma444) {
  size_t w = static_cast<size_t>(width);
  size_t h = static_cast<size_t>(height);
  switch (format) {
    case VELLUM_OUT_YUV_PLANAR: {
      if (chroma444) {
        return 3 * w * h;
      }
      // Odd sides round up to even first, so 101x75 counts as 102x76: 7752 luma bytes plus two
      // chroma planes of 51x38, 11628 in all.
      size_t ew = (w + 1) / 2 * 2;
      size_t eh = (h + 1) / 2 * 2;
      return ew * eh + 2 * (ew / 2) * (eh / 2);
    }
    case VELLUM_OUT_RGB24:
    case VELLUM_OUT_BGR24:
      return 3 * w * h;
    default:
      return 4 * w * h;
  }
}

std::vector<LibraryFrame> LibraryDecode(const std::vector<uint8_t>& file, int32_t last,
                                        int32_t format, int32_t width, int32_t height,
                                        bool chroma444) {
  std::vector<LibraryFrame> frames;
  auto size = static_cast<int32_t>(file.size());
  void* decoder = vellumDecCreate(file.data(), size);
  // An empty result means that no handle could be created.
  if (decoder == nullptr) {
    return frames;
  }
  // A failed frame does not end the loop; its result code is stored beside its bytes.
  for (int32_t k = 0; k <= last; ++k) {
    LibraryFrame f;
    f.bytes.assign(RequestBytes(format, width, height, chroma444), 0);
    OutputBuffer out{f.bytes.data(), 0, width, height, format, -1};
    f.result = vellumDecodeImage(decoder, file.data(), size, k, &out);
    f.delay = out.delayTime;
    frames.push_back(std::move(f));
  }
  vellumDecDestroy(decoder);
  return frames;
}

}  // namespace vellum::tools::testing
