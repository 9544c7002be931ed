// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the bit reader, the NAL unit split and the SPS parse used by
// `vellum pack`.
#include <gtest/gtest.h>

#include "pack/hevc_stream.h"
#include "pack/rbsp_reader.h"
#include "sps_fixtures.h"

namespace vellum::tools {
namespace {

using testing::kSps420Reorder2;
using testing::kSps420Size202x152;
using testing::kSps420TenBit128x96;
using testing::kSps422Size128x96;
using testing::kSps444Size201x151;

// Checks three layers that build on each other: RbspReader takes bits out of a NAL unit, ParseSps
// reads picture facts from a sequence parameter set, and ForEachNalUnit and SummarizeStream work
// on whole byte streams. Streams are put together by Stream from SPS fixtures and tiny hand-built
// units. Damaged input must give a failure, with a reason where the call reports one. The prefix
// tests cut a valid unit or stream at every length to cover the ends of input.
TEST(RbspReader, ReadsExpGolombCodesAcrossBytes) {
  // Codes 1 | 010 | 011 | 00100 | 00111 | 0001000 = ue 0, 1, 2, 3, 6, 7,
  // packed: 1010 0110 0100 0011 1000 1000 (then padding).
  const uint8_t bytes[] = {0xA6, 0x43, 0x88, 0x00};
  RbspReader r(bytes, sizeof bytes);
  // A code with k leading zeros has the value 2^k - 1 plus the k bits after the one: 00111 has two
  // zeros and the bits 11, so 3 + 3 = 6.
  for (uint32_t want : {0u, 1u, 2u, 3u, 6u, 7u}) {
    EXPECT_EQ(r.ReadUe(), want);
  }
  EXPECT_FALSE(r.failed());
}

TEST(RbspReader, DropsEmulationPreventionBytes) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> payload;  // what the reader must deliver
  };
  // A 3 is dropped only after two zero bytes, and the count of zeros starts again after it, so the
  // second case loses both of its 3s. A 3 that ends the data is dropped as well.
  const Case cases[] = {
      {{0x00, 0x00, 0x03, 0x01}, {0x00, 0x00, 0x01}},
      {{0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x02}, {0x00, 0x00, 0x00, 0x00, 0x02}},
      {{0x00, 0x03, 0x03}, {0x00, 0x03, 0x03}},  // one zero does not escape
      {{0x12, 0x00, 0x00, 0x03}, {0x12, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    RbspReader r(c.bytes.data(), c.bytes.size());
    for (uint8_t want : c.payload) {
      EXPECT_EQ(r.ReadBits(8), want);
    }
    // Reading exactly to the end is no failure; only the next bit is.
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.ReadBits(1), 0u);
    EXPECT_TRUE(r.failed()) << "reading past the payload must fail";
  }
}

TEST(RbspReader, FailureIsStickyAndReadsYieldZero) {
  const uint8_t all_zero[5] = {};
  RbspReader r(all_zero, sizeof all_zero);
  EXPECT_EQ(r.ReadUe(), 0u);  // 40 zero bits: no terminating one
  EXPECT_TRUE(r.failed());
  const uint8_t ones[] = {0xFF};
  RbspReader s(ones, 1);
  EXPECT_EQ(s.ReadBits(8), 0xFFu);
  // No bits are left, so the read gives 0 and sets the flag, and later reads keep giving 0. A
  // caller can therefore read several fields and test failed() once.
  EXPECT_EQ(s.ReadBits(4), 0u);
  EXPECT_TRUE(s.failed());
  EXPECT_EQ(s.ReadBits(1), 0u);
}

TEST(RbspReader, RejectsCodesOfMoreThan31LeadingZeros) {
  // 32 zeros then a one: value 2^32 - 1 + bits, beyond 32 bits.
  const uint8_t bytes[] = {0x00, 0x00, 0x03, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
  // The 0x03 is dropped as an escape, so four zero bytes, 32 bits, stand before the one in 0x80.
  RbspReader r(bytes, sizeof bytes);
  (void)r.ReadUe();
  EXPECT_TRUE(r.failed());
  // 31 zeros then a one and 31 ones: the largest accepted value.
  const uint8_t largest[] = {0x00, 0x00, 0x03, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE};
  RbspReader s(largest, sizeof largest);
  // 2^31 - 1 from the zeros plus 2^31 - 1 from the bits makes 2^32 - 2.
  EXPECT_EQ(s.ReadUe(), 0xFFFFFFFEu);
  EXPECT_FALSE(s.failed());
}

TEST(ParseSps, ReportsWhatTheEncoderWasAskedFor) {
  struct Case {
    const char* name;
    const std::vector<uint8_t>* sps;
    // `chroma` is 1 for 4:2:0, 2 for 4:2:2 and 3 for 4:4:4. The visible size is the coded size
    // less the conformance window, whose offsets count chroma samples: 208 - 202 = 6 columns are 3
    // units in 4:2:0, while the 7 columns of 208 - 201 need the single steps of 4:4:4.
    uint32_t chroma, coded_w, coded_h, visible_w, visible_h, depth, reorder;
  };
  const Case cases[] = {
      {"420 202x152", &kSps420Size202x152, 1, 208, 160, 202, 152, 8, 0},
      {"444 201x151", &kSps444Size201x151, 3, 208, 160, 201, 151, 8, 0},
      {"420 10-bit", &kSps420TenBit128x96, 1, 128, 96, 128, 96, 10, 0},
      {"420 B-frames", &kSps420Reorder2, 1, 128, 96, 128, 96, 8, 2},
      {"422", &kSps422Size128x96, 2, 128, 96, 128, 96, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpsFacts f;
    std::string why;
    ASSERT_TRUE(ParseSps(*c.sps, &f, &why)) << why;
    EXPECT_EQ(f.chroma_format_idc, c.chroma);
    EXPECT_FALSE(f.separate_colour_planes);
    EXPECT_EQ(f.coded_width, c.coded_w);
    EXPECT_EQ(f.coded_height, c.coded_h);
    EXPECT_EQ(f.visible_width, c.visible_w);
    EXPECT_EQ(f.visible_height, c.visible_h);
    EXPECT_EQ(f.bit_depth_luma, c.depth);
    // Luma and chroma share one expected depth, as no case mixes them.
    EXPECT_EQ(f.bit_depth_chroma, c.depth);
    EXPECT_EQ(f.max_num_reorder_pics, c.reorder);
  }
}

TEST(ParseSps, ACutSpsFailsOrGivesTheFullFacts) {
  // The parse stops at the ordering info, before the end of the unit: every
  // prefix either fails or yields the facts of the whole unit, and once one
  // prefix parses every longer one does.
  SpsFacts full;
  std::string why;
  ASSERT_TRUE(ParseSps(kSps420Size202x152, &full, &why));
  // Set once a shorter prefix has parsed; from then on a failing longer prefix is an error.
  bool parsed_shorter = false;
  for (size_t n = 0; n <= kSps420Size202x152.size(); ++n) {
    std::vector<uint8_t> cut(kSps420Size202x152.begin(), kSps420Size202x152.begin() + n);
    SpsFacts f;
    bool ok = ParseSps(cut, &f, &why);
    EXPECT_TRUE(ok || !parsed_shorter) << n << " bytes";
    if (ok) {
      // Two bytes of NAL header, one of ids and twelve of profile_tier_level come before the
      // picture size, so success needs at least a sixteenth byte.
      EXPECT_GT(n, 15u) << "header, ids and profile_tier_level fill 15 bytes";
      EXPECT_EQ(f.visible_width, full.visible_width);
      EXPECT_EQ(f.visible_height, full.visible_height);
      EXPECT_EQ(f.max_num_reorder_pics, full.max_num_reorder_pics);
      EXPECT_EQ(f.bit_depth_luma, full.bit_depth_luma);
    }
    parsed_shorter = parsed_shorter || ok;
  }
}

// Joins the units, putting 00 00 01 before each, or 00 00 00 01 with `long_codes`. Nothing is
// escaped here, so the units must already hold their emulation prevention bytes.
std::vector<uint8_t> Stream(std::initializer_list<std::vector<uint8_t>> units, bool long_codes) {
  std::vector<uint8_t> out;
  for (const auto& u : units) {
    if (long_codes) {
      out.push_back(0);
    }
    out.insert(out.end(), {0, 0, 1});
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

// Hand-built units: VPS, PPS and slice headers hold only what the summary
// reads (2-byte NAL header, first_slice_segment_in_pic_flag).
const std::vector<uint8_t> kVps = {0x40, 0x01, 0x0c};
const std::vector<uint8_t> kPps = {0x44, 0x01, 0xc1};
// The type is in bits 1 to 6 of the first byte: 0x26 >> 1 = 19. The top bit of the third byte is
// first_slice_segment_in_pic_flag, set in 0xaf and clear in 0x2f.
const std::vector<uint8_t> kIdrFirst = {0x26, 0x01, 0xaf};    // type 19, first slice
const std::vector<uint8_t> kIdrNext = {0x26, 0x01, 0x2f};     // type 19, later slice
const std::vector<uint8_t> kTrailFirst = {0x02, 0x01, 0xd0};  // type 1, first slice

TEST(SplitNalUnits, FindsUnitsBehindShortAndLongStartCodes) {
  for (bool long_codes : {false, true}) {
    std::vector<uint8_t> s = Stream({kVps, kPps, kIdrFirst}, long_codes);
    // These zeros belong to no unit, so the last one must still have size 3.
    s.insert(s.end(), {0, 0});  // trailing_zero_8bits
    std::vector<NalUnit> units;
    std::string why;
    ASSERT_TRUE(ForEachNalUnit(
        s,
        [&](const NalUnit& u, std::string*) {
          units.push_back(u);
          return true;
        },
        &why))
        << why;
    ASSERT_EQ(units.size(), 3u);
    // Start code plus three bytes of unit. Offsets point behind the start code: 3, 9, 15 with
    // short codes and 4, 11, 18 with long ones.
    size_t step = long_codes ? 7 : 6;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(units[i].offset, step * i + step - 3);
      EXPECT_EQ(units[i].size, 3u);
      EXPECT_EQ(units[i].layer_id, 0);
    }
    EXPECT_EQ(units[0].type, 32);
    EXPECT_EQ(units[1].type, 34);
    EXPECT_EQ(units[2].type, 19);
  }
}

TEST(SplitNalUnits, RejectsMalformedStreams) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // 0xC0 is the VPS byte 0x40 with its top bit set. In 0x08 the low three bits, which hold the
  // temporal id plus one, are zero, a value HEVC forbids.
  const Case cases[] = {
      {"empty", {}, "start code"},
      {"no start code", {0x40, 0x01, 0x0c}, "start code"},
      {"single zero before 01", {0x00, 0x01, 0x40, 0x01}, "start code"},
      {"only a start code", {0x00, 0x00, 0x01}, "shorter"},
      {"start code at the end", {0x00, 0x00, 0x01, 0x40, 0x01, 0x00, 0x00, 0x01}, "shorter"},
      {"one-byte unit", {0x00, 0x00, 0x01, 0x40, 0x00, 0x00, 0x01, 0x40, 0x01}, "shorter"},
      {"forbidden bit", {0x00, 0x00, 0x01, 0xC0, 0x01}, "forbidden"},
      {"temporal id 0", {0x00, 0x00, 0x01, 0x40, 0x08}, "temporal id"},
  };
  for (const Case& c : cases) {
    std::string why;
    // The callback accepts whatever it is given, so the refusal has to come from the split itself.
    EXPECT_FALSE(ForEachNalUnit(
        c.bytes, [](const NalUnit&, std::string*) { return true; }, &why))
        << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
}

TEST(SummarizeStream, CountsPicturesAndParameterSets) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    // Pictures are counted by first slices: kIdrFirst with kIdrNext is one picture, kIdrFirst
    // twice is two.
    size_t pictures;
    bool irap;
    // True only if the parameter sets come before the first slice; a stream without them gives
    // false as well.
    bool parameter_sets_first;
  };
  const Case cases[] = {
      {"intra with parameter sets", Stream({kVps, kSps420Size202x152, kPps, kIdrFirst}, true), 1,
       true, true},
      {"two slices of one picture",
       Stream({kVps, kSps420Size202x152, kPps, kIdrFirst, kIdrNext}, false), 1, true, true},
      {"two pictures", Stream({kVps, kSps420Size202x152, kPps, kIdrFirst, kIdrFirst}, false), 2,
       true, true},
      {"P picture alone", Stream({kTrailFirst}, false), 1, false, false},
      {"PPS after the slice", Stream({kVps, kSps420Size202x152, kIdrFirst, kPps}, false), 1, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamSummary s;
    std::string why;
    ASSERT_TRUE(SummarizeStream(c.stream, &s, &why)) << why;
    EXPECT_EQ(s.pictures, c.pictures);
    EXPECT_EQ(s.all_pictures_irap, c.irap);
    EXPECT_EQ(s.parameter_sets_first, c.parameter_sets_first);
  }
}

TEST(SummarizeStream, RejectsStreamsWithoutPictureOrWithBadSps) {
  // Twelve bytes end inside profile_tier_level, before the picture size.
  std::vector<uint8_t> cut_sps(kSps420Size202x152.begin(), kSps420Size202x152.begin() + 12);
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    const char* reason;
  };
  // The last case has a complete two-byte NAL header, so it passes the split, but no byte is left
  // for the first-slice flag.
  const Case cases[] = {
      {"parameter sets only", Stream({kVps, kSps420Size202x152, kPps}, false), "no picture"},
      {"cut SPS", Stream({kVps, cut_sps, kPps, kIdrFirst}, false), "SPS"},
      {"slice without header", Stream({kVps, {0x26, 0x01}}, false), "slice"},
  };
  for (const Case& c : cases) {
    StreamSummary s;
    std::string why;
    EXPECT_FALSE(SummarizeStream(c.stream, &s, &why)) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
}

TEST(SummarizeStream, EveryPrefixOfAStreamIsHandled) {
  std::vector<uint8_t> s = Stream({kVps, kSps420Size202x152, kPps, kIdrFirst}, true);
  for (size_t n = 0; n <= s.size(); ++n) {
    std::vector<uint8_t> cut(s.begin(), s.begin() + n);  // exact size: over-reads trip ASan
    StreamSummary summary;
    std::string why;
    bool ok = SummarizeStream(cut, &summary, &why);
    // The slice is the last unit and its flag is in the last byte, so a cut one byte short leaves
    // a slice without a header and earlier cuts leave no picture at all.
    EXPECT_EQ(ok, n == s.size()) << n << " bytes: " << why;
  }
}

}  // namespace
}  // namespace vellum::tools
