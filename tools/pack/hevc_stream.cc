// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// NAL unit split, SPS parse and stream summary over untrusted stream bytes.
#include "pack/hevc_stream.h"

#include "pack/rbsp_reader.h"

namespace vellum::tools {

namespace {

// Position of the next 00 00 01 at or after `from`, or the stream size.
size_t FindStartCode(std::span<const uint8_t> s, size_t from) {
  // The size test comes first because s.size() - 3 is unsigned and would wrap for a shorter
  // stream. A `from` at or past the end skips the loop and gives the stream size.
  for (size_t i = from; s.size() >= 3 && i <= s.size() - 3; ++i) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
      return i;
    }
  }
  return s.size();
}

// profile_tier_level(1, max_sub_layers_minus1): 88 bits of general profile
// (space 2, tier 1, idc 5, 32 compatibility flags, 4 source flags, 43
// reserved/constraint bits and 1 more), then general_level_idc (8); two flags
// per sub-layer, padding to 8 sub-layers, then each sub-layer's profile (88)
// and level (8) when present.
void SkipProfileTierLevel(RbspReader& r, uint32_t max_sub_layers_minus1) {
  // Bits are skipped by count, so a wrong count here would shift each field that ParseSps reads
  // afterwards.
  r.SkipBits(88 + 8);
  bool profile_present[8] = {};
  bool level_present[8] = {};
  for (uint32_t i = 0; i < max_sub_layers_minus1; ++i) {
    // ParseSps refuses values above 6 before calling, so the index stays below 6 and within the
    // arrays.
    profile_present[i] = r.ReadFlag();
    level_present[i] = r.ReadFlag();
  }
  if (max_sub_layers_minus1 > 0) {
    // With 2 lower sub-layers, 4 flag bits were read and 12 are skipped, 16 in all. With none,
    // neither flags nor padding are present.
    r.SkipBits(2 * static_cast<int>(8 - max_sub_layers_minus1));
  }
  for (uint32_t i = 0; i < max_sub_layers_minus1; ++i) {
    if (profile_present[i]) {
      r.SkipBits(88);
    }
    if (level_present[i]) {
      r.SkipBits(8);
    }
  }
}

bool Fail(std::string* why, const char* text) {
  *why = text;
  return false;
}

}  // namespace

bool ForEachNalUnit(std::span<const uint8_t> stream, const NalVisitor& visit, std::string* why) {
  // Counts the zero bytes ahead of the first 01. For 00 00 00 01 it is 3, and the first unit
  // starts at offset 4.
  size_t lead = 0;
  while (lead < stream.size() && stream[lead] == 0) {
    ++lead;
  }
  if (lead < 2 || lead >= stream.size() || stream[lead] != 1) {
    return Fail(why, "does not begin with an Annex-B start code (00 00 01)");
  }
  // A start code at the very end leaves an empty unit, which is refused.
  size_t start = lead + 1;
  while (start <= stream.size()) {
    size_t next = FindStartCode(stream, start);
    size_t end = next;
    // In 40 01 0C 00 00 00 01 the next start code is found at offset 4, and this loop moves the
    // end back to 3. A NAL unit itself never ends in a zero byte, so no content is lost.
    while (end > start && stream[end - 1] == 0) {
      --end;  // trailing zero bytes and the zero byte of a 4-byte start code
    }
    if (end - start < 2) {
      return Fail(why, "holds a NAL unit shorter than its 2-byte header");
    }
    uint8_t b0 = stream[start];
    uint8_t b1 = stream[start + 1];
    if ((b0 & 0x80) != 0) {
      return Fail(why, "holds a NAL unit with the forbidden bit set");
    }
    if ((b1 & 0x07) == 0) {
      return Fail(why, "holds a NAL unit with temporal id 0 (nuh_temporal_id_plus1 = 0)");
    }
    // The forbidden bit is known to be 0, so the shift leaves the 6-bit type. The layer id joins
    // the last bit of b0 to the top 5 bits of b1: 42 01 gives type 33 (SPS), layer 0.
    NalUnit unit{start, end - start, static_cast<uint8_t>(b0 >> 1),
                 static_cast<uint8_t>(((b0 & 1) << 5) | (b1 >> 3))};
    if (!visit(unit, why)) {
      return false;
    }
    // After the last unit `next` is the stream size, so this steps past the end and stops the
    // loop.
    start = next + 3;
  }
  return true;
}

// Reads the fields strictly in bitstream order, as each position depends on the lengths before it.
// *facts is written only on success.
bool ParseSps(std::span<const uint8_t> nal, SpsFacts* facts, std::string* why) {
  if (nal.size() < 2) {
    return Fail(why, "has an SPS shorter than its header");
  }
  RbspReader r(nal.data() + 2, nal.size() - 2);
  r.SkipBits(4);  // sps_video_parameter_set_id
  uint32_t max_sub_layers_minus1 = r.ReadBits(3);
  if (max_sub_layers_minus1 > 6) {
    return Fail(why, "has an SPS with more than 7 sub-layers");
  }
  r.SkipBits(1);  // sps_temporal_id_nesting_flag
  SkipProfileTierLevel(r, max_sub_layers_minus1);
  if (r.ReadUe() > 15) {
    return Fail(why, "has an SPS with an id above 15");
  }
  SpsFacts f;
  f.chroma_format_idc = r.ReadUe();
  if (f.chroma_format_idc > 3) {
    return Fail(why, "has an SPS with a chroma format above 3");
  }
  // The flag is coded only for 4:4:4; reading it for another format would shift the rest by one
  // bit.
  if (f.chroma_format_idc == 3) {
    f.separate_colour_planes = r.ReadFlag();
  }
  f.coded_width = r.ReadUe();
  f.coded_height = r.ReadUe();
  uint64_t crop_x = 0;
  uint64_t crop_y = 0;
  if (r.ReadFlag()) {  // conformance_window_flag; offsets in chroma sample units
    // Offsets count chroma samples: for 4:2:0, a coded height of 1088 with a bottom offset of 4
    // crops 8 rows and leaves 1080. The 64-bit sums cannot wrap, even for the largest codes.
    uint64_t sub_width = (f.chroma_format_idc == 1 || f.chroma_format_idc == 2) ? 2 : 1;
    uint64_t sub_height = f.chroma_format_idc == 1 ? 2 : 1;
    uint64_t left = r.ReadUe();
    uint64_t right = r.ReadUe();
    uint64_t top = r.ReadUe();
    uint64_t bottom = r.ReadUe();
    crop_x = sub_width * (left + right);
    crop_y = sub_height * (top + bottom);
  }
  f.bit_depth_luma = r.ReadUe() + 8u;
  f.bit_depth_chroma = r.ReadUe() + 8u;
  (void)r.ReadUe();  // log2_max_pic_order_cnt_lsb_minus4: not checked
  bool ordering_for_each = r.ReadFlag();
  // Without the flag a single set is coded, for the highest sub-layer. With it there is one per
  // sub-layer in ascending order, and the last pass leaves the highest one's value in place.
  for (uint32_t i = ordering_for_each ? 0 : max_sub_layers_minus1; i <= max_sub_layers_minus1;
       ++i) {
    (void)r.ReadUe();  // sps_max_dec_pic_buffering_minus1
    f.max_num_reorder_pics = r.ReadUe();
    (void)r.ReadUe();  // sps_max_latency_increase_plus1
  }
  // One test suffices for all reads above: once the reader has failed it returns zeros, which pass
  // the range checks and end up here.
  if (r.failed()) {
    return Fail(why, "has an SPS that ends early");
  }
  // Refusing a crop as large as the picture also keeps the subtractions below from going negative.
  if (f.coded_width == 0 || f.coded_height == 0 || crop_x >= f.coded_width ||
      crop_y >= f.coded_height) {
    return Fail(why, "has an SPS whose picture size or conformance window is empty");
  }
  f.visible_width = static_cast<uint32_t>(f.coded_width - crop_x);
  f.visible_height = static_cast<uint32_t>(f.coded_height - crop_y);
  *facts = f;
  return true;
}

bool SummarizeStream(std::span<const uint8_t> stream, StreamSummary* summary, std::string* why) {
  StreamSummary s;
  bool seen_vcl = false;
  auto visit = [&](const NalUnit& u, std::string* reason) {
    // Units of other layers are only noted. Their parameter sets and slices do not count towards
    // the summary, though ForEachNalUnit still checks their headers.
    if (u.layer_id != 0) {
      s.has_other_layers = true;
      return true;
    }
    std::span<const uint8_t> nal = stream.subspan(u.offset, u.size);
    if (u.type <= kNalVclLast) {
      // The state is fixed at the first slice segment, so parameter sets that arrive later cannot
      // make it true.
      if (!seen_vcl) {
        s.parameter_sets_first = s.has_vps && s.has_sps && s.has_pps;
        seen_vcl = true;
      }
      if (u.type < kNalIrapFirst || u.type > kNalIrapLast) {
        s.all_pictures_irap = false;
      }
      // first_slice_segment_in_pic_flag is the first bit after the header.
      if (nal.size() < 3) {
        return Fail(reason, "holds a slice segment without a slice header");
      }
      // Only the first slice segment of a picture has this bit set, so a picture cut into three
      // slices counts once.
      if ((nal[2] & 0x80) != 0) {
        ++s.pictures;
      }
    } else if (u.type == kNalVps) {
      s.has_vps = true;
    } else if (u.type == kNalSps) {
      s.has_sps = true;
      // Tested before parsing, so a 17th SPS is refused without being read.
      if (s.sps.size() == kMaxSpsPerStream) {
        return Fail(reason, "holds more than 16 sequence parameter sets");
      }
      SpsFacts facts;
      if (!ParseSps(nal, &facts, reason)) {
        return false;
      }
      s.sps.push_back(facts);
    } else if (u.type == kNalPps) {
      s.has_pps = true;
    }
    return true;
  };
  if (!ForEachNalUnit(stream, visit, why)) {
    return false;
  }
  if (!seen_vcl) {
    return Fail(why, "holds no picture (no slice segment)");
  }
  *summary = std::move(s);
  return true;
}

}  // namespace vellum::tools
