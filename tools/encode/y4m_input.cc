// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Y4M parsing: a header line of space-separated fields, then frames of a
// "FRAME" line and the raw planes.
#include "encode/y4m_input.h"

#include <cstring>

namespace vellum::tools {

namespace {

// Nine characters and the terminating zero, so sizeof gives 10; Open relies on that.
constexpr char kSignature[] = "YUV4MPEG2";
constexpr size_t kMaxLine = 4096;

// The next line of `file`, without its '\n'; false when there is none or it
// is longer than kMaxLine.
bool NextLine(std::FILE* file, std::string* line) {
  line->clear();
  for (;;) {
    int c = std::fgetc(file);
    // The limit keeps a file without line breaks from filling memory. A last line that lacks its
    // '\n' counts as missing.
    if (c == EOF || line->size() > kMaxLine) {
      return false;
    }
    if (c == '\n') {
      return true;
    }
    line->push_back(static_cast<char>(c));
  }
}

bool ParseUnsigned(const std::string& text, uint64_t* value) {
  // Nine digits at most keep std::stoull from throwing and let the 64-bit products in Open, such
  // as width times height, stay in range. Signs and blanks are refused.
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

// Open parses the header, counts the frames and rewinds; Next then reads one frame at a time from
// the current file position, which Rewind sets back to data_start_.
class Y4mSource : public StreamSource {
 public:
  using StreamSource::StreamSource;

  bool Open(std::string* why) override;
  bool Next(SourceFrame* frame, std::string* why) override;
  bool Rewind(std::string* why) override;

 private:
  long data_start_ = 0;  // the first FRAME line
  // In hundredths of a second, the same for every frame.
  uint16_t delay_ = 0;
  bool has_delay_ = false;
  // Frames handed out since the last Rewind.
  size_t read_ = 0;
};

bool Y4mSource::Open(std::string* why) {
  std::string header;
  if (!NextLine(file_, &header) || header.rfind("YUV4MPEG2 ", 0) != 0) {
    *why = Bad("no header line");
    return false;
  }
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t rate_num = 0;
  uint64_t rate_den = 0;
  std::string colour = "420";
  bool full_range = false;
  // This is 10, the index just after "YUV4MPEG2 ", whose space the check above has confirmed.
  size_t start = sizeof kSignature;
  while (start < header.size()) {
    size_t end = header.find(' ', start);
    if (end == std::string::npos) {
      end = header.size();
    }
    std::string field = header.substr(start, end - start);
    start = end + 1;
    // Two spaces in a row give an empty field, which has no letter to switch on.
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
      // Judged only after the loop, so the last C field counts, and a header without one means
      // 4:2:0.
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
      // Unknown fields are skipped, not refused.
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
  // A header without W or H arrives here with 0 for that side.
  if (!CheckSourceSize(width, height, limits_, why)) {
    return false;
  }
  if (rate_num != 0 && rate_den != 0) {
    // Frame time in hundredths, rounded to the nearest: 25:1 gives (100 + 12) / 25 = 4, and
    // 30000:1001 gives (100100 + 15000) / 30000 = 3.
    uint64_t d = (100 * rate_den + rate_num / 2) / rate_num;
    delay_ = static_cast<uint16_t>(d > 65535 ? 65535 : d);
  }
  // A very fast rate can round to a delay of 0, as 1000:1 does; this flag still tells that from a
  // header without a rate.
  has_delay_ = rate_num != 0;
  info_.kind = SourceKind::kY4m;
  info_.width = static_cast<uint32_t>(width);
  info_.height = static_cast<uint32_t>(height);
  info_.yuv = true;
  info_.yuv444 = chroma444;
  info_.yuv_full_range = full_range;
  data_start_ = std::ftell(file_);
  // Count the frames by walking their FRAME lines (seeking over the planes).
  uint64_t cw = chroma444 ? width : (width + 1) / 2;
  uint64_t ch = chroma444 ? height : (height + 1) / 2;
  // Odd sides round up for 4:2:0 chroma: a 5x3 frame has 15 luma bytes and two 3x2 planes, 27
  // bytes in all.
  uint64_t frame_bytes = width * height + 2 * cw * ch;
  for (;;) {
    // One byte is peeked and put back, so that a file ending right after a frame is told apart
    // from one with a broken FRAME line.
    int c = std::fgetc(file_);
    if (c == EOF) {
      break;
    }
    (void)std::ungetc(c, file_);
    std::string line;
    // Only the start is compared, because a FRAME line may carry parameters; these are ignored.
    if (!NextLine(file_, &line) || line.rfind("FRAME", 0) != 0) {
      *why = Bad("frame " + std::to_string(info_.frames) + " has no FRAME line");
      return false;
    }
    long here = std::ftell(file_);
    // Seeking past the end of a file can succeed, so the bytes left are measured first, and only
    // then does the position move over the planes.
    if (std::fseek(file_, 0, SEEK_END) != 0 || here < 0 ||
        static_cast<uint64_t>(std::ftell(file_) - here) < frame_bytes ||
        std::fseek(file_, here + static_cast<long>(frame_bytes), SEEK_SET) != 0) {
      *why = Bad("the file ends inside frame " + std::to_string(info_.frames));
      return false;
    }
    ++info_.frames;
  }
  if (info_.frames == 0) {
    *why = Bad("it holds no frame");
    return false;
  }
  // The count left the position at the end of the file; Next expects it at the first FRAME line.
  return Rewind(why);
}

bool Y4mSource::Rewind(std::string* why) {
  read_ = 0;
  if (std::fseek(file_, data_start_, SEEK_SET) != 0) {
    *why = "the Y4M file cannot be read again";
    return false;
  }
  return true;
}

// Reads the FRAME line only to get past it, since Open has checked every one. Luma is padded to
// even sides for 4:2:0, while info_ keeps the true size.
bool Y4mSource::Next(SourceFrame* frame, std::string* why) {
  std::string line;
  if (read_ >= info_.frames || !NextLine(file_, &line)) {
    *why = Bad("frame " + std::to_string(read_) + " is missing");
    return false;
  }
  const uint32_t w = info_.width;
  const uint32_t h = info_.height;
  const bool c444 = info_.yuv444;
  uint32_t cw = c444 ? w : (w + 1) / 2;
  uint32_t ch = c444 ? h : (h + 1) / 2;
  // A 5x3 picture in 4:2:0 gets a 6x4 luma plane over 3x2 chroma planes.
  uint32_t pw = c444 ? w : cw * 2;
  uint32_t ph = c444 ? h : ch * 2;
  frame->delay = delay_;
  frame->has_delay = has_delay_;
  Planes& p = frame->yuv;
  p.width = pw;
  p.height = ph;
  p.chroma444 = c444;
  p.y.resize(static_cast<size_t>(pw) * ph);
  p.u.resize(static_cast<size_t>(cw) * ch);
  p.v.resize(static_cast<size_t>(cw) * ch);
  bool ok = true;
  for (uint32_t r = 0; r < h && ok; ++r) {
    uint8_t* out = p.y.data() + static_cast<size_t>(r) * pw;
    // The file holds w bytes a row but the plane's rows are pw apart, so each row is read
    // separately.
    ok = std::fread(out, 1, w, file_) == w;
    // Repeats the last pixel in the padding column, which avoids a false edge there.
    if (pw > w) {
      out[w] = out[w - 1];
    }
  }
  // Comes after the loop, so that the copied last row already has its padding pixel.
  if (ph > h) {
    std::memcpy(p.y.data() + static_cast<size_t>(h) * pw,
                p.y.data() + static_cast<size_t>(h - 1) * pw, pw);
  }
  // Chroma needs no padding: the file stores these planes with their sides already rounded up.
  ok = ok && std::fread(p.u.data(), 1, p.u.size(), file_) == p.u.size() &&
       std::fread(p.v.data(), 1, p.v.size(), file_) == p.v.size();
  if (!ok) {
    *why = Bad("the file ends inside frame " + std::to_string(read_));
    return false;
  }
  ++read_;
  return true;
}

}  // namespace

// Asks for the space after the signature as Open does, so ten bytes must be present.
bool LooksLikeY4m(std::span<const uint8_t> data) {
  return data.size() >= 10 && std::memcmp(data.data(), kSignature, 9) == 0 && data[9] == ' ';
}

std::unique_ptr<FrameSource> OpenY4m(std::FILE* file, const ReadLimits& limits,
                                     std::string* why) {
  return OpenStreamSource<Y4mSource>(file, {}, limits, "not a readable Y4M file: no header line", why);
}

std::unique_ptr<FrameSource> OpenY4mBytes(std::vector<uint8_t> data, const ReadLimits& limits,
                                          std::string* why) {
  return OpenStreamSource<Y4mSource>(nullptr, std::move(data), limits, "not a readable Y4M file: no header line", why);
}

}  // namespace vellum::tools
