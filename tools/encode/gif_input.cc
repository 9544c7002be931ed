// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// GIF reading record by record, composing each frame onto a canvas. Frames
// are read one line at a time into a row buffer and clipped to the canvas,
// so a frame descriptor that claims a huge area costs no memory.
#include "encode/gif_input.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vellum::tools {

namespace {

// Turns a GIF into a sequence of full RGBA pictures, using giflib to parse and decompress it. Open
// walks the file twice: Scan counts and measures the frames without decompressing them, then
// Compose draws frames until one shows transparency. After that the file is rewound, and Next
// composes one frame per call. A frame is drawn over what the ones before it left on canvas_, so
// reading goes forward in order, and going back means composing again from the first frame. Start
// sets up a fresh decoder and must come before either walk.
constexpr char kXmpApplication[] = "XMP DataXMP";   // identifier and authentication code
constexpr char kIccApplication[] = "ICCRGBG1012";
constexpr uint64_t kMaxLzwRun = 4096;  // pixels one LZW code stands for at most

// giflib's read callback; UserData is the FILE* passed to DGifOpen. A negative length is raised to
// 0, as the cast to size_t would make it huge. At the end of the file the short count makes giflib
// report an error, which Error then tells apart by feof.
int ReadFromFile(GifFileType* gif, GifByteType* out, int length) {
  auto* file = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fread(out, 1, static_cast<size_t>(std::max(length, 0)), file));
}

// giflib was given a read function, not a file of its own, so closing frees its state and leaves
// the stream open for the next Start.
struct GifCloser {
  void operator()(GifFileType* gif) const { (void)DGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Frame-local state from the graphic control block that precedes a frame.
struct Control {
  int disposal = DISPOSAL_UNSPECIFIED;
  // giflib's value is -1, which matches no pixel index, so without a control block the pixels are
  // drawn opaque.
  int transparent = NO_TRANSPARENT_COLOR;
  uint16_t delay = 0;
  // Tells a control block that gives a delay of 0 from a frame without a control block.
  bool present = false;
};

class GifSource : public StreamSource {
 public:
  using StreamSource::StreamSource;

  bool Open(std::string* why) override;
  bool Next(SourceFrame* frame, std::string* why) override;
  bool Rewind(std::string* why) override;

 private:
  std::string Error(const char* what) const;
  bool Start(std::string* why);
  bool Scan(std::string* why);
  // Reads records up to and including the next frame, drawing it on the
  // canvas; *frame_delay and *has_delay from its control block.
  bool Compose(uint16_t* frame_delay, bool* has_delay, std::string* why);
  bool Draw(const Control& control, std::string* why);
  void ClearRect(const GifImageDesc& d);

  GifPtr gif_;  // closed before the stream
  // RGBA, width * height * 4 bytes once composing has begun; alpha is 0 where nothing is drawn and
  // 255 where a pixel is.
  std::vector<uint8_t> canvas_;
  std::vector<uint8_t> saved_;
  // Disposal of the frame drawn last, applied before the next one is drawn.
  int pending_disposal_ = DISPOSAL_UNSPECIFIED;
  GifImageDesc pending_rect_{};
  size_t read_ = 0;  // frames composed since Start
};

// The end-of-file flag tells a cut file from a damaged one. read_ counts finished frames, so with
// 3 composed the text says "after frame 2"; during Scan it is 0 and no earlier frame is named.
std::string GifSource::Error(const char* what) const {
  if (std::feof(file_) != 0) {
    return std::string("a cut GIF file: it ends inside the ") + what +
           (read_ > 0 ? " after frame " + std::to_string(read_ - 1) : std::string());
  }
  const char* text = gif_ ? GifErrorString(gif_->Error) : nullptr;
  return std::string("not a readable GIF file: ") + what + (text != nullptr ? ": " : "") +
         (text != nullptr ? text : "");
}

bool GifSource::Start(std::string* why) {
  // The old decoder goes before the stream is moved and attached to a new one. canvas_ is left as
  // it is, since Compose clears it when read_ is 0.
  gif_.reset();
  if (std::fseek(file_, 0, SEEK_SET) != 0) {
    *why = "the GIF file cannot be read again";
    return false;
  }
  std::clearerr(file_);
  int error = 0;
  gif_.reset(DGifOpen(file_, ReadFromFile, &error));
  if (!gif_) {
    const char* text = GifErrorString(error);
    *why = std::string("not a readable GIF file: ") + (text != nullptr ? text : "");
    return false;
  }
  read_ = 0;
  pending_disposal_ = DISPOSAL_UNSPECIFIED;
  return true;
}

// The walk without decoding: frame count, their reach, the application
// extensions.
bool GifSource::Scan(std::string* why) {
  uint64_t reach_x = 0;
  uint64_t reach_y = 0;
  size_t frames = 0;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) {
      *why = Error("record");
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) {
        *why = Error("extension");
        return false;
      }
      // giflib hands out a sub-block with its length in block[0] and the data from block[1] on;
      // testing for 11 first keeps memcmp inside the block.
      bool xmp = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
                 std::memcmp(block + 1, kXmpApplication, 11) == 0;
      if (code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
          std::memcmp(block + 1, kIccApplication, 11) == 0) {
        info_.metadata.lost.push_back("GIF ICC profile not read");
      }
      // The XMP packet is stored raw, so its bytes run through the sub-block
      // length bytes: each block's length byte and data are its bytes, up to
      // the packet's end (a trailer of 258 bytes follows it).
      std::vector<uint8_t> raw;
      // Runs to the null block that ends the extension, whatever its kind, because the next record
      // starts after it.
      for (;;) {
        if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) {
          *why = Error("extension");
          return false;
        }
        if (block == nullptr) {
          break;
        }
        if (xmp) {
          // A packet that begins with "<" has that character, 60, read as a length: the byte and
          // the 60 after it are the first 61 bytes of the XMP.
          raw.insert(raw.end(), block, block + 1 + block[0]);
        }
      }
      if (xmp && info_.metadata.xmp.empty()) {
        std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
        size_t end = text.find("<?xpacket end=");
        size_t close = end == std::string_view::npos ? end : text.find("?>", end);
        if (close == std::string_view::npos) {
          info_.metadata.lost.push_back("GIF XMP not kept: its packet has no end");
        } else {
          // Adding 2 keeps the closing "?>": found at offset 1000, it gives a packet of 1002 bytes
          // and leaves the trailer out.
          info_.metadata.xmp.assign(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(close + 2));
        }
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) {
      continue;
    }
    if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) {
      *why = Error("frame descriptor");
      return false;
    }
    const GifImageDesc& d = gif_->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) {
      *why = "not a readable GIF file: frame " + std::to_string(frames) +
             " has an invalid size or position";
      return false;
    }
    reach_x = std::max<uint64_t>(reach_x, uint64_t(d.Left) + uint64_t(d.Width));
    reach_y = std::max<uint64_t>(reach_y, uint64_t(d.Top) + uint64_t(d.Height));
    int code_size = 0;
    GifByteType* block = nullptr;
    // Fetches the compressed blocks as they are; their lengths are added up until the null block,
    // so no pixels are decoded here.
    if (DGifGetCode(gif_.get(), &code_size, &block) == GIF_ERROR) {
      *why = Error("frame data");
      return false;
    }
    uint64_t data_bytes = 0;
    while (block != nullptr) {
      data_bytes += block[0];
      if (DGifGetCodeNext(gif_.get(), &block) == GIF_ERROR) {
        *why = Error("frame data");
        return false;
      }
    }
    // An LZW code of at least 3 bits stands for at most 4096 pixels: a frame
    // with less data than that allows for its area is cut, and its size is
    // only a claim.
    uint64_t area = uint64_t(d.Width) * uint64_t(d.Height);
    // With 10 bytes of data, 80 bits hold 80 / 3 = 26 codes, plus 1 for the rounding, so at most
    // 27 * 4096 = 110592 pixels: 300x300 passes and 400x400 is refused.
    if (area > (data_bytes * 8 / 3 + 1) * kMaxLzwRun) {
      *why = "a cut GIF file: frame " + std::to_string(frames) + " claims " +
             std::to_string(d.Width) + "x" + std::to_string(d.Height) + " pixels in " +
             std::to_string(data_bytes) + " bytes of data";
      return false;
    }
    ++frames;
  }
  if (frames == 0) {
    *why = "not a readable GIF file: it holds no frame";
    return false;
  }
  auto screen_w = static_cast<uint64_t>(std::max(gif_->SWidth, 0));
  auto screen_h = static_cast<uint64_t>(std::max(gif_->SHeight, 0));
  // The canvas is the part of the screen that the frames reach: a 1000x1000 screen whose frames
  // end at 320x240 becomes 320x240, while a frame that reaches past a smaller screen is clipped to
  // it.
  uint64_t w = std::min(screen_w, reach_x);
  uint64_t h = std::min(screen_h, reach_y);
  if (!CheckSourceSize(w, h, limits_, why)) {
    return false;
  }
  if (w < screen_w || h < screen_h) {
    info_.notes.push_back("GIF screen " + std::to_string(screen_w) + "x" +
                          std::to_string(screen_h) + " cut to the " + std::to_string(w) + "x" +
                          std::to_string(h) + " its frames reach");
  }
  info_.width = static_cast<uint32_t>(w);
  info_.height = static_cast<uint32_t>(h);
  info_.frames = frames;
  return true;
}

bool GifSource::Draw(const Control& control, std::string* why) {
  const GifImageDesc& d = gif_->Image;
  const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif_->SColorMap;
  if (map == nullptr || map->Colors == nullptr) {
    *why = "not a readable GIF file: frame " + std::to_string(read_) + " has no colour table";
    return false;
  }
  // Tested again because this walk reads the descriptors anew, and the width sizes the line buffer
  // below.
  if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) {
    *why = "not a readable GIF file: a frame has an invalid size or position";
    return false;
  }
  const uint32_t width = info_.width;
  const uint32_t height = info_.height;
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  // Rows arrive in file order, which for an interlaced frame is the
  // four-pass order.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  // With 8 rows the passes bring row 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
  static constexpr int kStep[4] = {8, 8, 4, 2};
  int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    int first = d.Interlace ? kStart[pass] : 0;
    int step = d.Interlace ? kStep[pass] : 1;
    for (int r = first; r < d.Height; r += step) {
      if (DGifGetLine(gif_.get(), line.data(), d.Width) == GIF_ERROR) {
        *why = Error("frame data");
        return false;
      }
      uint64_t y = static_cast<uint64_t>(d.Top) + static_cast<uint64_t>(r);
      // A row below the canvas is decompressed all the same: giflib has to run through the whole
      // frame before the next record can be read.
      if (y >= height) {
        continue;
      }
      for (int x = 0; x < d.Width; ++x) {
        uint64_t cx = static_cast<uint64_t>(d.Left) + static_cast<uint64_t>(x);
        if (cx >= width || line[static_cast<size_t>(x)] == control.transparent) {
          continue;
        }
        int index = line[static_cast<size_t>(x)];
        uint8_t* p = canvas_.data() + (y * width + cx) * 4;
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
  }
  return true;
}

// Background disposal clears to transparent, not to the GIF's background colour. The edges are
// clamped to the canvas: at a canvas width of 100, a rectangle 20 wide at 90 clears 10 pixels a
// row, and one at 120 clears none.
void GifSource::ClearRect(const GifImageDesc& d) {
  const uint32_t width = info_.width;
  const uint32_t height = info_.height;
  uint64_t x0 = std::min<uint64_t>(static_cast<uint64_t>(d.Left), width);
  uint64_t y0 = std::min<uint64_t>(static_cast<uint64_t>(d.Top), height);
  uint64_t x1 = std::min<uint64_t>(x0 + static_cast<uint64_t>(d.Width), width);
  uint64_t y1 = std::min<uint64_t>(y0 + static_cast<uint64_t>(d.Height), height);
  for (uint64_t y = y0; y < y1; ++y) {
    std::memset(canvas_.data() + (y * width + x0) * 4, 0, (x1 - x0) * 4);
  }
}

bool GifSource::Compose(uint16_t* frame_delay, bool* has_delay, std::string* why) {
  // The last frame's disposal is applied here and not right after its drawing, because Next has to
  // hand that frame out first.
  if (read_ == 0) {
    canvas_.assign(static_cast<size_t>(info_.width) * info_.height * 4, 0);
  } else if (pending_disposal_ == DISPOSE_BACKGROUND) {
    ClearRect(pending_rect_);
  } else if (pending_disposal_ == DISPOSE_PREVIOUS) {
    // saved_ is filled, since pending_disposal_ takes this value only from a frame for which
    // Compose made the copy. The swap saves copying back; the old canvas now in saved_ is
    // overwritten before it is used again.
    canvas_.swap(saved_);
  }
  // Starts fresh for each frame; if several control blocks come before it, the last readable one
  // counts.
  Control control;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) {
      *why = Error("record");
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      *why = "the GIF holds fewer frames than it did a moment ago";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) {
        *why = Error("extension");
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
        if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) {
          *why = Error("extension");
          return false;
        }
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) {
      continue;
    }
    if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) {
      *why = Error("frame descriptor");
      return false;
    }
    // The copy is made after the earlier disposal and before drawing, so it holds what the next
    // frame has to start from.
    if (control.disposal == DISPOSE_PREVIOUS) {
      saved_ = canvas_;
    }
    if (!Draw(control, why)) {
      return false;
    }
    pending_disposal_ = control.disposal;
    pending_rect_ = gif_->Image;
    pending_rect_.ColorMap = nullptr;  // giflib frees it with the next descriptor
    *frame_delay = control.delay;
    *has_delay = control.present;
    ++read_;
    return true;
  }
}

bool GifSource::Open(std::string* why) {
  info_.kind = SourceKind::kGif;
  if (!Start(why) || !Scan(why)) {
    return false;
  }
  // Copied now, while the decoder used by Scan is open: the Start below frees this table.
  const ColorMapObject* map = gif_->SColorMap;
  if (map != nullptr && map->Colors != nullptr) {
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
      info_.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
  }
  // The composing walk: transparency anywhere makes an alpha plane.
  if (!Start(why)) {
    return false;
  }
  uint16_t delay = 0;
  bool has_delay = false;
  // Needs the size and frame count from Scan. It stops at the first canvas with transparency, so
  // an opaque GIF is decoded to its last frame. The canvas is judged, not the control blocks, so a
  // transparent index that lets nothing show through adds no alpha plane.
  while (read_ < info_.frames && !info_.has_alpha) {
    if (!Compose(&delay, &has_delay, why)) {
      return false;
    }
    info_.has_alpha = HasAlpha(canvas_);
  }
  return Rewind(why);
}

bool GifSource::Rewind(std::string* why) {
  return Start(why);
}

bool GifSource::Next(SourceFrame* frame, std::string* why) {
  if (read_ >= info_.frames) {
    *why = "no more frames";
    return false;
  }
  if (!Compose(&frame->delay, &frame->has_delay, why)) {
    return false;
  }
  // A copy, because the next frame is drawn over canvas_.
  frame->rgba = canvas_;
  return true;
}

}  // namespace

bool LooksLikeGif(std::span<const uint8_t> data) {
  return data.size() >= 6 &&
         (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

// The stream must allow seeking: a successful Open calls Start three times, and each call goes
// back to byte 0.
std::unique_ptr<FrameSource> OpenGif(std::FILE* file, const ReadLimits& limits,
                                     std::string* why) {
  return OpenStreamSource<GifSource>(file, {}, limits, "not a readable GIF file: it is empty", why);
}

std::unique_ptr<FrameSource> OpenGifBytes(std::vector<uint8_t> data, const ReadLimits& limits,
                                          std::string* why) {
  return OpenStreamSource<GifSource>(nullptr, std::move(data), limits, "not a readable GIF file: it is empty", why);
}

}  // namespace vellum::tools
