// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Turning a picture upright by its EXIF orientation.
#ifndef VELLUM_TOOLS_ENCODE_ORIENTATION_H_
#define VELLUM_TOOLS_ENCODE_ORIENTATION_H_

#include <cstdint>
#include <vector>

namespace vellum::tools {

// Rearranges the RGBA pixels *rgba (width x height as stored) into the
// picture a viewer shows for EXIF orientation 1 to 8: 2 mirrors left to
// right, 3 turns 180 degrees, 4 mirrors top to bottom, 5 mirrors about the
// main diagonal, 6 turns 90 degrees clockwise, 7 mirrors about the other
// diagonal, 8 turns 90 degrees anticlockwise. 5 to 8 swap *width and *height.
void ApplyOrientation(int orientation, uint32_t* width, uint32_t* height,
                      std::vector<uint8_t>* rgba);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_ORIENTATION_H_
