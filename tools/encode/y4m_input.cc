// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Y4M parsing: a header line of space-separated fields, then frames of a
// "FRAME" line and the raw planes.
#include "encode/y4m_input.h"

#include <cstring>

namespace vellum::tools {

namespace {

constexpr char kSignature[] = "YUV4MPEG2";
constexpr size_t kMaxLine = 4096;

// The line starting at *pos, without its '\n'; false when there is none.
bool NextLine(std::span<const uint8_t> data, size_t* pos, std::string* line) {
  size_t end = *pos;
  while (end < data.size() && data[end] != '\n') {
    if (end - *pos > kMaxLine) {
      return false;
    }
    ++end;
  }
  if (end >= data.size()) {
    return false;
  }
  line->assign(reinterpret_cast<const char*>(data.data()) + *pos, end - *pos);
  *pos = end + 1;
  return true;
}

bool ParseUnsigned(const std::string& text, uint64_t* value) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *value = std::stoull(text);
  return true;
}

std::string Bad(const std::string& what) {
  return "not a readable Y4M file: " + what;
}

}  // namespace

bool LooksLikeY4m(std::span<const uint8_t> data) {
  return data.size() >= 10 && std::memcmp(data.data(), kSignature, 9) == 0 && data[9] == ' ';
}

bool ReadY4m(std::span<const uint8_t> data, SourceImage* image, std::string* why) {
  size_t pos = 0;
  std::string header;
  if (!LooksLikeY4m(data) || !NextLine(data, &pos, &header)) {
    *why = Bad("no header line");
    return false;
  }
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t rate_num = 0;
  uint64_t rate_den = 0;
  std::string colour = "420";
  bool full_range = false;
  size_t start = sizeof kSignature;
  while (start < header.size()) {
    size_t end = header.find(' ', start);
    if (end == std::string::npos) {
      end = header.size();
    }
    std::string field = header.substr(start, end - start);
    start = end + 1;
    if (field.empty()) {
      continue;
    }
    std::string value = field.substr(1);
    switch (field[0]) {
      case 'W':
        if (!ParseUnsigned(value, &width)) {
          *why = Bad("width \"" + value + "\"");
          return false;
        }
        break;
      case 'H':
        if (!ParseUnsigned(value, &height)) {
          *why = Bad("height \"" + value + "\"");
          return false;
        }
        break;
      case 'F': {
        size_t colon = value.find(':');
        if (colon == std::string::npos || !ParseUnsigned(value.substr(0, colon), &rate_num) ||
            !ParseUnsigned(value.substr(colon + 1), &rate_den)) {
          *why = Bad("frame rate \"" + value + "\"");
          return false;
        }
        break;
      }
      case 'C':
        colour = value;
        break;
      case 'I':
        if (value != "p" && value != "?") {
          *why = "interlaced Y4M (I" + value + ") is not taken; give progressive frames";
          return false;
        }
        break;
      case 'X':
        if (value == "COLORRANGE=FULL") {
          full_range = true;
        }
        break;
      default:
        break;
    }
  }
  bool chroma444 = false;
  if (colour == "444") {
    chroma444 = true;
  } else if (colour != "420" && colour != "420jpeg" && colour != "420paldv" &&
             colour != "420mpeg2") {
    *why =
        "Y4M colour layout C" + colour + " is not taken; give 8-bit 4:2:0 (C420) or 4:4:4 (C444)";
    return false;
  }
  if (!CheckSourceSize(width, height, 1, why)) {
    return false;
  }
  auto w = static_cast<uint32_t>(width);
  auto h = static_cast<uint32_t>(height);
  uint32_t cw = chroma444 ? w : (w + 1) / 2;
  uint32_t ch = chroma444 ? h : (h + 1) / 2;
  uint32_t pw = chroma444 ? w : cw * 2;
  uint32_t ph = chroma444 ? h : ch * 2;
  size_t luma = static_cast<size_t>(w) * h;
  size_t chroma = static_cast<size_t>(cw) * ch;
  uint16_t delay = 0;
  if (rate_num != 0 && rate_den != 0) {
    uint64_t d = (100 * rate_den + rate_num / 2) / rate_num;
    delay = static_cast<uint16_t>(d > 65535 ? 65535 : d);
  }

  image->kind = SourceKind::kY4m;
  image->width = w;
  image->height = h;
  image->yuv = true;
  image->yuv_full_range = full_range;
  image->has_alpha = false;
  image->frames.clear();
  while (pos < data.size()) {
    std::string line;
    if (!NextLine(data, &pos, &line) || line.rfind("FRAME", 0) != 0) {
      *why = Bad("frame " + std::to_string(image->frames.size()) + " has no FRAME line");
      return false;
    }
    if (data.size() - pos < luma + 2 * chroma) {
      *why = Bad("the file ends inside frame " + std::to_string(image->frames.size()));
      return false;
    }
    if (!CheckSourceSize(w, h, image->frames.size() + 1, why)) {
      return false;
    }
    SourceFrame frame;
    frame.delay = delay;
    frame.has_delay = rate_num != 0;
    Planes& p = frame.yuv;
    p.width = pw;
    p.height = ph;
    p.chroma444 = chroma444;
    p.y.resize(static_cast<size_t>(pw) * ph);
    const uint8_t* src = data.data() + pos;
    for (uint32_t r = 0; r < ph; ++r) {
      const uint8_t* row = src + static_cast<size_t>(r < h ? r : h - 1) * w;
      uint8_t* out = p.y.data() + static_cast<size_t>(r) * pw;
      std::memcpy(out, row, w);
      if (pw > w) {
        out[w] = row[w - 1];
      }
    }
    p.u.assign(src + luma, src + luma + chroma);
    p.v.assign(src + luma + chroma, src + luma + 2 * chroma);
    pos += luma + 2 * chroma;
    image->frames.push_back(std::move(frame));
  }
  if (image->frames.empty()) {
    *why = Bad("it holds no frame");
    return false;
  }
  return true;
}

}  // namespace vellum::tools
