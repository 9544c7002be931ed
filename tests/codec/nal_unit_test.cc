// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// What a NAL unit header says: its type, whether it is an IDR slice or a parameter set, and
// whether it opens a new access unit.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "codec/nal_unit.h"

namespace vellum {
namespace {

struct UnitCase {
  const char* name;
  std::vector<uint8_t> unit;
  bool beginsAfterVcl;  // expected BeginsAccessUnit(kind, true)
  bool vcl;
  int type = 0;
  bool idr = false;
  bool parameterSet = false;
};

// Shown in test output; printing the bytes would read struct padding.
void PrintTo(const UnitCase& c, std::ostream* os) {
  *os << c.name;
}

// Header byte 0 is type << 1; byte 1 = 0x01 (layer 0, temporal id 0); byte 2 of a slice holds
// first_slice_segment_in_pic_flag in its top bit.
const UnitCase kUnitCases[] = {
    {"IdrFirstSlice", {0x26, 0x01, 0x80}, true, true, 19, true},  // type 19
    {"IdrLaterSlice", {0x26, 0x01, 0x40}, false, true, 19, true},
    {"TrailFirstSlice", {0x02, 0x01, 0xAF}, true, true, 1},  // type 1
    {"VclWithoutSliceHeader", {0x02, 0x01}, false, true, 1},
    {"ReservedVclFirstSlice", {0x3E, 0x01, 0x80}, true, true, 31},  // type 31
    {"Vps", {0x40, 0x01, 0x0C}, true, false, 32, false, true},      // type 32
    {"Sps", {0x42, 0x01, 0x01}, true, false, 33, false, true},
    {"Pps", {0x44, 0x01, 0xC1}, true, false, 34, false, true},
    {"AccessUnitDelimiter", {0x46, 0x01, 0x50}, true, false, 35},  // type 35
    {"EndOfSequence", {0x48, 0x01}, true, false, 36},
    {"EndOfBitstream", {0x4A, 0x01}, true, false, 37},
    {"FillerData", {0x4C, 0x01, 0xFF}, false, false, 38},  // type 38
    {"PrefixSei", {0x4E, 0x01, 0x05}, true, false, 39},    // type 39
    {"SuffixSei", {0x50, 0x01, 0x84}, false, false, 40},   // type 40
    {"Reserved41", {0x52, 0x01}, true, false, 41},
    {"Reserved45", {0x5A, 0x01}, false, false, 45},
    {"Unspecified48", {0x60, 0x01}, true, false, 48},
    {"Unspecified56", {0x70, 0x01}, false, false, 56},
    {"IdrNoLeadingSlice", {0x28, 0x01, 0x80}, true, true, 20, true},  // type 20
    {"CraSlice", {0x2A, 0x01, 0x80}, true, true, 21},                 // not IDR
    {"OneByte", {0x40}, false, false},
};

class AccessUnitBoundaryTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(AccessUnitBoundaryTest, OpensAccessUnitOnlyAfterVcl) {
  const UnitCase& c = GetParam();
  const NalUnitKind kind = ClassifyNalUnit(c.unit.data(), c.unit.size());
  EXPECT_EQ(kind.vcl, c.vcl);
  EXPECT_EQ(kind.type, c.type);
  EXPECT_EQ(kind.idr, c.idr);
  EXPECT_EQ(kind.parameterSet, c.parameterSet);
  EXPECT_EQ(BeginsAccessUnit(kind, true), c.beginsAfterVcl);
  EXPECT_FALSE(BeginsAccessUnit(kind, false));
}

INSTANTIATE_TEST_SUITE_P(Units, AccessUnitBoundaryTest, ::testing::ValuesIn(kUnitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellum
