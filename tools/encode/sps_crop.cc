// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The SPS is unescaped to its RBSP, read up to conformance_window_flag, written
// anew with the window and the remaining bits copied, and escaped again.
#include "encode/sps_crop.h"

#include <cstddef>

namespace vellum::tools {

namespace {

constexpr int kSpsType = 33;

class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint32_t Bit() {
    if (pos_ >= bytes_.size() * 8) {
      failed_ = true;
      return 0;
    }
    uint32_t b = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1u;
    ++pos_;
    return b;
  }
  uint32_t Bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      v = (v << 1) | Bit();
    }
    return v;
  }
  uint32_t Ue() {
    int zeros = 0;
    while (Bit() == 0 && !failed_) {
      if (++zeros > 31) {
        failed_ = true;
        return 0;
      }
    }
    return ((1u << zeros) - 1) + Bits(zeros);
  }
  size_t pos() const { return pos_; }
  bool failed() const { return failed_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

class BitWriter {
 public:
  void Bit(uint32_t b) {
    if (count_ % 8 == 0) {
      bytes_.push_back(0);
    }
    bytes_.back() |= static_cast<uint8_t>((b & 1u) << (7 - count_ % 8));
    ++count_;
  }
  void Bits(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      Bit(v >> i);
    }
  }
  void Ue(uint32_t v) {
    uint64_t x = uint64_t{v} + 1;
    int length = 0;
    while ((x >> length) > 1) {
      ++length;
    }
    Bits(0, length);
    for (int i = length; i >= 0; --i) {
      Bit(static_cast<uint32_t>(x >> i));
    }
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t count_ = 0;
};

std::vector<uint8_t> Unescape(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    if (zeros >= 2 && data[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = data[i] == 0 ? zeros + 1 : 0;
    out.push_back(data[i]);
  }
  return out;
}

void AppendEscaped(const std::vector<uint8_t>& rbsp, std::vector<uint8_t>* out) {
  int zeros = 0;
  for (uint8_t b : rbsp) {
    if (zeros >= 2 && b <= 3) {
      out->push_back(3);
      zeros = 0;
    }
    zeros = b == 0 ? zeros + 1 : 0;
    out->push_back(b);
  }
}

// The SPS RBSP (NAL header included) with the window set.
bool RewriteSps(const std::vector<uint8_t>& rbsp, uint32_t width, uint32_t height, bool chroma444,
                std::vector<uint8_t>* out, std::string* why) {
  *why = "the HEVC encoder wrote an SPS this tool cannot crop";
  // The stop bit: the last 1 bit of the RBSP.
  size_t end = rbsp.size();
  while (end > 0 && rbsp[end - 1] == 0) {
    --end;
  }
  if (end == 0) {
    return false;
  }
  size_t stop = (end - 1) * 8 + 7;
  while (((rbsp[end - 1] >> (7 - stop % 8)) & 1u) == 0) {
    --stop;
  }
  BitReader r(rbsp);
  BitWriter w;
  auto copy = [&](int n) { w.Bits(r.Bits(n), n); };
  copy(16);  // NAL unit header
  copy(4);   // sps_video_parameter_set_id
  uint32_t sub_layers = r.Bits(3);
  w.Bits(sub_layers, 3);
  if (sub_layers != 0) {
    return false;  // libx265 writes one temporal layer here
  }
  copy(1);   // sps_temporal_id_nesting_flag
  for (int i = 0; i < 3; ++i) {
    copy(32);  // general profile_tier_level: 96 bits with no sub-layers
  }
  w.Ue(r.Ue());  // sps_seq_parameter_set_id
  uint32_t chroma_format = r.Ue();
  w.Ue(chroma_format);
  if (chroma_format != (chroma444 ? 3u : 1u)) {
    return false;
  }
  if (chroma_format == 3) {
    copy(1);  // separate_colour_plane_flag
  }
  uint32_t coded_width = r.Ue();
  uint32_t coded_height = r.Ue();
  w.Ue(coded_width);
  w.Ue(coded_height);
  if (r.Bit() != 0) {
    // libx265's own window (a side padded to a multiple of 8): replaced by
    // one from the coded size, which it is part of.
    uint32_t left = r.Ue();
    (void)r.Ue();
    uint32_t top = r.Ue();
    (void)r.Ue();
    if (left != 0 || top != 0) {
      return false;
    }
  }
  if (r.failed() || coded_width < width || coded_height < height) {
    return false;
  }
  uint32_t unit = chroma444 ? 1 : 2;
  if ((coded_width - width) % unit != 0 || (coded_height - height) % unit != 0) {
    return false;
  }
  w.Bit(1);  // conformance_window_flag
  w.Ue(0);
  w.Ue((coded_width - width) / unit);
  w.Ue(0);
  w.Ue((coded_height - height) / unit);
  while (r.pos() < stop) {
    w.Bit(r.Bit());
  }
  w.Bit(1);  // rbsp_stop_one_bit, then zero bits to the byte's end
  if (r.failed()) {
    return false;
  }
  *out = std::move(w.bytes());
  return true;
}

}  // namespace

bool CropSps(std::vector<uint8_t>* unit, uint32_t width, uint32_t height, bool chroma444,
             std::string* why) {
  const std::vector<uint8_t>& in = *unit;
  // NAL units start after 00 00 01; payloads end at the next start code (a
  // zero byte before it belongs to the four-byte form of that code).
  std::vector<size_t> starts;
  for (size_t i = 0; i + 2 < in.size(); ++i) {
    if (in[i] == 0 && in[i + 1] == 0 && in[i + 2] == 1) {
      starts.push_back(i + 3);
      i += 2;
    }
  }
  if (starts.empty()) {
    *why = "the HEVC encoder gave an access unit without start codes";
    return false;
  }
  std::vector<uint8_t> out(in.begin(), in.begin() + static_cast<ptrdiff_t>(starts[0]));
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t begin = starts[k];
    size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : in.size();
    size_t payload_end = end;
    while (k + 1 < starts.size() && payload_end > begin && in[payload_end - 1] == 0) {
      --payload_end;  // the zero_byte of the next four-byte start code
    }
    if (payload_end > begin && ((in[begin] >> 1) & 0x3F) == kSpsType) {
      std::vector<uint8_t> rbsp;
      if (!RewriteSps(Unescape(in.data() + begin, payload_end - begin), width, height, chroma444,
                      &rbsp, why)) {
        return false;
      }
      AppendEscaped(rbsp, &out);
    } else {
      out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(begin),
                 in.begin() + static_cast<ptrdiff_t>(payload_end));
    }
    // What lies between this payload and the next unit's first byte: the
    // start code (with its leading zero byte).
    size_t next = k + 1 < starts.size() ? starts[k + 1] : in.size();
    out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(payload_end),
               in.begin() + static_cast<ptrdiff_t>(next));
  }
  *unit = std::move(out);
  return true;
}

}  // namespace vellum::tools
