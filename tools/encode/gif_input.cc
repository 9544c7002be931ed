// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// GIF reading record by record, composing each frame onto a canvas. Frames
// are read one line at a time into a row buffer and clipped to the canvas,
// so a frame descriptor that claims a huge area costs no memory.
#include "encode/gif_input.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vellum::tools {

namespace {

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(std::max(length, 0)), r->size - r->pos);
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const { (void)DGifCloseFile(gif, nullptr); }
};

std::string GifError(const GifFileType* gif, const char* what) {
  const char* text = GifErrorString(gif->Error);
  return std::string("not a readable GIF file: ") + what + (text != nullptr ? ": " : "") +
         (text != nullptr ? text : "");
}

// Frame-local state from the graphic control block that precedes a frame.
struct Control {
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
  uint16_t delay = 0;
  bool present = false;
};

// Draws one frame's lines onto `canvas`; rows arrive in file order, which
// for an interlaced frame is the four-pass order.
bool DrawFrame(GifFileType* gif, const Control& control, uint32_t width, uint32_t height,
               std::vector<uint8_t>* canvas, std::string* why) {
  const GifImageDesc& d = gif->Image;
  const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
  if (map == nullptr || map->Colors == nullptr) {
    *why = "not a readable GIF file: a frame has no colour table";
    return false;
  }
  if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) {
    *why = "not a readable GIF file: a frame has an invalid size or position";
    return false;
  }
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  std::vector<int> order;
  order.reserve(static_cast<size_t>(d.Height));
  if (d.Interlace) {
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int r = kStart[pass]; r < d.Height; r += kStep[pass]) {
        order.push_back(r);
      }
    }
  } else {
    for (int r = 0; r < d.Height; ++r) {
      order.push_back(r);
    }
  }
  for (int r : order) {
    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
      *why = GifError(gif, "frame data");
      return false;
    }
    uint64_t y = static_cast<uint64_t>(d.Top) + static_cast<uint64_t>(r);
    if (y >= height) {
      continue;
    }
    for (int x = 0; x < d.Width; ++x) {
      uint64_t cx = static_cast<uint64_t>(d.Left) + static_cast<uint64_t>(x);
      if (cx >= width || line[static_cast<size_t>(x)] == control.transparent) {
        continue;
      }
      int index = line[static_cast<size_t>(x)];
      uint8_t* p = canvas->data() + (y * width + cx) * 4;
      if (index < map->ColorCount) {
        p[0] = map->Colors[index].Red;
        p[1] = map->Colors[index].Green;
        p[2] = map->Colors[index].Blue;
      } else {
        p[0] = p[1] = p[2] = 0;  // an index past the table: black
      }
      p[3] = 255;
    }
  }
  return true;
}

void ClearRect(const GifImageDesc& d, uint32_t width, uint32_t height,
               std::vector<uint8_t>* canvas) {
  uint64_t x0 = std::min<uint64_t>(static_cast<uint64_t>(d.Left), width);
  uint64_t y0 = std::min<uint64_t>(static_cast<uint64_t>(d.Top), height);
  uint64_t x1 = std::min<uint64_t>(x0 + static_cast<uint64_t>(d.Width), width);
  uint64_t y1 = std::min<uint64_t>(y0 + static_cast<uint64_t>(d.Height), height);
  for (uint64_t y = y0; y < y1; ++y) {
    std::memset(canvas->data() + (y * width + x0) * 4, 0, (x1 - x0) * 4);
  }
}

}  // namespace

bool LooksLikeGif(std::span<const uint8_t> data) {
  return data.size() >= 6 &&
         (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

bool ReadGif(std::span<const uint8_t> data, SourceImage* image, std::string* why) {
  MemoryReader reader{data.data(), data.size(), 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
  if (!gif) {
    const char* text = GifErrorString(error);
    *why = std::string("not a readable GIF file: ") + (text != nullptr ? text : "");
    return false;
  }
  auto width = static_cast<uint32_t>(std::max(gif->SWidth, 0));
  auto height = static_cast<uint32_t>(std::max(gif->SHeight, 0));
  if (!CheckSourceSize(width, height, 1, why)) {
    return false;
  }
  image->kind = SourceKind::kGif;
  image->width = width;
  image->height = height;
  image->frames.clear();
  image->palette.clear();
  if (gif->SColorMap != nullptr && gif->SColorMap->Colors != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount && i < 256; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      image->palette.push_back({c.Red, c.Green, c.Blue});
    }
  }
  std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4, 0);
  std::vector<uint8_t> saved;
  Control control;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      *why = GifError(gif.get(), "record");
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
        *why = GifError(gif.get(), "extension");
        return false;
      }
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
          control.disposal = gcb.DisposalMode;
          control.transparent = gcb.TransparentColor;
          control.delay = static_cast<uint16_t>(std::clamp(gcb.DelayTime, 0, 65535));
          control.present = true;
        }
      }
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
          *why = GifError(gif.get(), "extension");
          return false;
        }
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) {
      continue;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
      *why = GifError(gif.get(), "frame descriptor");
      return false;
    }
    if (!CheckSourceSize(width, height, image->frames.size() + 1, why)) {
      return false;
    }
    if (control.disposal == DISPOSE_PREVIOUS) {
      saved = canvas;
    }
    GifImageDesc desc = gif->Image;
    if (!DrawFrame(gif.get(), control, width, height, &canvas, why)) {
      return false;
    }
    SourceFrame frame;
    frame.rgba = canvas;
    frame.delay = control.delay;
    frame.has_delay = control.present;
    image->frames.push_back(std::move(frame));
    if (control.disposal == DISPOSE_BACKGROUND) {
      ClearRect(desc, width, height, &canvas);
    } else if (control.disposal == DISPOSE_PREVIOUS) {
      canvas.swap(saved);
    }
    control = Control{};
  }
  if (image->frames.empty()) {
    *why = "not a readable GIF file: it holds no frame";
    return false;
  }
  NoteAlpha(image);
  return true;
}

}  // namespace vellum::tools
