// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The encode command's input readers on files written here with libpng's
// and giflib's own writers, against pixels worked out by hand: every PNG
// colour type the reader expands, and a GIF whose frames use each disposal.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>

#include "encode/gif_input.h"
#include "encode/png_input.h"
#include "tool_runner.h"

namespace vellum::tools {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;

using Rgba = std::array<uint8_t, 4>;

std::vector<uint8_t> Flatten(const std::vector<Rgba>& pixels) {
  std::vector<uint8_t> out;
  for (const Rgba& p : pixels) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

// Writes a PNG with libpng's simplified writer.
std::vector<uint8_t> WritePng(uint32_t format, uint32_t width, uint32_t height, const void* pixels,
                              const void* colormap, uint32_t entries) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  image.colormap_entries = entries;
  std::string path = ScratchDir() + "/in.png";
  EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, colormap))
      << image.message;
  return ReadBytes(path);
}

TEST(PngInput, ExpandsEveryColourTypeToRgba) {
  // Three pixels each; what the reader must give is written by hand.
  const uint8_t grey[] = {0, 128, 255};
  const uint8_t grey_alpha[] = {10, 0, 20, 128, 30, 255};
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint8_t rgba[] = {1, 2, 3, 0, 4, 5, 6, 99, 7, 8, 9, 255};
  const uint8_t palette_rgb[] = {200, 100, 50, 0, 0, 255};
  const uint8_t palette_rgba[] = {200, 100, 50, 255, 0, 0, 255, 64};
  const uint8_t indices[] = {1, 0, 1};
  // 100.498 and 100.502 in 8-bit terms: the rounding is seen on both sides.
  const uint16_t grey16[] = {257 * 100 + 128, 257 * 100 + 129, 65535};
  struct Case {
    const char* name;
    uint32_t format;
    const void* pixels;
    const void* colormap;
    uint32_t entries;
    std::vector<Rgba> expected;
  };
  const Case cases[] = {
      {"grey",
       PNG_FORMAT_GRAY,
       grey,
       nullptr,
       0,
       {{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}},
      {"grey + alpha",
       PNG_FORMAT_GA,
       grey_alpha,
       nullptr,
       0,
       {{10, 10, 10, 0}, {20, 20, 20, 128}, {30, 30, 30, 255}}},
      {"RGB", PNG_FORMAT_RGB, rgb, nullptr, 0, {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}}},
      {"RGBA", PNG_FORMAT_RGBA, rgba, nullptr, 0, {{1, 2, 3, 0}, {4, 5, 6, 99}, {7, 8, 9, 255}}},
      {"palette",
       PNG_FORMAT_RGB_COLORMAP,
       indices,
       palette_rgb,
       2,
       {{0, 0, 255, 255}, {200, 100, 50, 255}, {0, 0, 255, 255}}},
      {"palette with tRNS",
       PNG_FORMAT_RGBA_COLORMAP,
       indices,
       palette_rgba,
       2,
       {{0, 0, 255, 64}, {200, 100, 50, 255}, {0, 0, 255, 64}}},
      // 16-bit samples scaled by 255 / 65535 with rounding.
      {"16-bit grey",
       PNG_FORMAT_LINEAR_Y,
       grey16,
       nullptr,
       0,
       {{100, 100, 100, 255}, {101, 101, 101, 255}, {255, 255, 255, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = WritePng(c.format, 3, 1, c.pixels, c.colormap, c.entries);
    ASSERT_TRUE(LooksLikePng(file));
    uint32_t width = 0;
    uint32_t height = 0;
    SourceFrame frame;
    std::string why;
    SourceMetadata metadata;
    ASSERT_TRUE(ReadPngPicture(file, ReadLimits{}, &width, &height, &frame, &metadata, &why))
        << why;
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(frame.rgba, Flatten(c.expected));
  }
}

TEST(PngInput, RefusesDamagedFiles) {
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> file = WritePng(PNG_FORMAT_RGB, 2, 1, rgb, nullptr, 0);
  for (size_t keep : {size_t{8}, size_t{30}, file.size() - 20}) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(keep));
    uint32_t width = 0;
    uint32_t height = 0;
    SourceFrame frame;
    std::string why;
    SourceMetadata metadata;
    EXPECT_FALSE(ReadPngPicture(cut, ReadLimits{}, &width, &height, &frame, &metadata, &why))
        << keep;
    EXPECT_EQ(why.rfind("not a readable PNG file: ", 0), 0u) << why;
  }
}

// A GIF of 4x2 pixels written with giflib's encoder: frame by frame, each
// with its rectangle, indices, graphic control block (or none) and local
// colour table (or none).
struct GifFrame {
  int left, top, width, height;
  std::vector<GifPixelType> indices;
  bool control;
  int disposal;
  int transparent;
  int delay;
};

std::vector<uint8_t> WriteGif(const std::vector<GifFrame>& frames) {
  std::string path = ScratchDir() + "/in.gif";
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  EXPECT_NE(gif, nullptr);
  const GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EXPECT_EQ(EGifPutScreenDesc(gif, 4, 2, 2, 0, map), GIF_OK);
  for (const GifFrame& f : frames) {
    if (f.control) {
      GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent};
      GifByteType block[4];
      size_t n = EGifGCBToExtension(&gcb, block);
      EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), block), GIF_OK);
    }
    EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr), GIF_OK);
    std::vector<GifPixelType> line = f.indices;
    for (int r = 0; r < f.height; ++r) {
      EXPECT_EQ(EGifPutLine(gif, line.data() + r * f.width, f.width), GIF_OK);
    }
  }
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(map);
  return ReadBytes(path);
}

TEST(GifInput, ComposesFramesWithTheirDisposal) {
  std::vector<uint8_t> file = WriteGif({
      // Red everywhere, kept.
      {0, 0, 4, 2, {0, 0, 0, 0, 0, 0, 0, 0}, true, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 5},
      // Green at (1,0), a transparent pixel at (2,0); its area is cleared to
      // transparent afterwards.
      {1, 0, 2, 1, {1, 3}, true, DISPOSE_BACKGROUND, 3, 7},
      // Blue at (0,1); the canvas goes back to what it was before.
      {0, 1, 1, 1, {2}, true, DISPOSE_PREVIOUS, NO_TRANSPARENT_COLOR, 9},
      // Green at (3,1), without a graphic control block.
      {3, 1, 1, 1, {1}, false, 0, NO_TRANSPARENT_COLOR, 0},
  });
  ASSERT_TRUE(LooksLikeGif(file));
  std::string why;
  std::unique_ptr<FrameSource> gif = OpenGifBytes(file, ReadLimits{}, &why);
  ASSERT_TRUE(gif) << why;
  const SourceInfo& image = gif->info();
  EXPECT_EQ(image.width, 4u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_TRUE(image.has_alpha);
  ASSERT_EQ(image.palette.size(), 4u);
  EXPECT_EQ(image.palette[2], (std::array<uint8_t, 3>{0, 0, 255}));
  const Rgba r{255, 0, 0, 255}, g{0, 255, 0, 255}, b{0, 0, 255, 255}, t{0, 0, 0, 0};
  const std::vector<Rgba> expected[] = {
      {r, r, r, r, r, r, r, r},
      {r, g, r, r, r, r, r, r},
      {r, t, t, r, b, r, r, r},
      {r, t, t, r, r, r, r, g},
  };
  const int delays[] = {5, 7, 9, 0};
  ASSERT_EQ(image.frames, 4u);
  // Twice: the tool reads the frames again to check the encoded file.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      SourceFrame frame;
      ASSERT_TRUE(gif->Next(&frame, &why)) << why;
      EXPECT_EQ(frame.rgba, Flatten(expected[k]));
      EXPECT_EQ(frame.delay, delays[k]);
      EXPECT_EQ(frame.has_delay, k != 3);
    }
    ASSERT_TRUE(gif->Rewind(&why)) << why;
  }
}

TEST(GifInput, RefusesDamagedFiles) {
  std::vector<uint8_t> file =
      WriteGif({{0, 0, 4, 2, {0, 1, 2, 3, 0, 1, 2, 3}, false, 0, NO_TRANSPARENT_COLOR, 0}});
  for (size_t keep : {size_t{6}, size_t{20}, file.size() - 4}) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(keep));
    std::string why;
    EXPECT_FALSE(OpenGifBytes(cut, ReadLimits{}, &why)) << keep;
    EXPECT_NE(why.find("GIF file"), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace vellum::tools
