// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Which NAL units open a new access unit, from their header bytes.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "codec/access_unit_boundary.h"

namespace vellum {
namespace {

struct UnitCase {
  const char* name;
  std::vector<uint8_t> unit;
  bool beginsAfterVcl;  // expected BeginsAccessUnit(kind, true)
  bool vcl;
};

// Shown in test output; printing the bytes would read struct padding.
void PrintTo(const UnitCase& c, std::ostream* os) {
  *os << c.name;
}

// Header byte 0 is type << 1; byte 1 = 0x01 (layer 0, temporal id 0); byte 2 of a slice holds
// first_slice_segment_in_pic_flag in its top bit.
const UnitCase kUnitCases[] = {
    {"IdrFirstSlice", {0x26, 0x01, 0x80}, true, true},  // type 19
    {"IdrLaterSlice", {0x26, 0x01, 0x40}, false, true},
    {"TrailFirstSlice", {0x02, 0x01, 0xAF}, true, true},  // type 1
    {"VclWithoutSliceHeader", {0x02, 0x01}, false, true},
    {"ReservedVclFirstSlice", {0x3E, 0x01, 0x80}, true, true},  // type 31
    {"Vps", {0x40, 0x01, 0x0C}, true, false},                   // type 32
    {"Sps", {0x42, 0x01, 0x01}, true, false},
    {"Pps", {0x44, 0x01, 0xC1}, true, false},
    {"AccessUnitDelimiter", {0x46, 0x01, 0x50}, true, false},  // type 35
    {"EndOfSequence", {0x48, 0x01}, true, false},
    {"EndOfBitstream", {0x4A, 0x01}, true, false},
    {"FillerData", {0x4C, 0x01, 0xFF}, false, false},  // type 38
    {"PrefixSei", {0x4E, 0x01, 0x05}, true, false},    // type 39
    {"SuffixSei", {0x50, 0x01, 0x84}, false, false},   // type 40
    {"Reserved41", {0x52, 0x01}, true, false},
    {"Reserved45", {0x5A, 0x01}, false, false},
    {"Unspecified48", {0x60, 0x01}, true, false},
    {"Unspecified56", {0x70, 0x01}, false, false},
    {"OneByte", {0x40}, false, false},
};

class AccessUnitBoundaryTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(AccessUnitBoundaryTest, OpensAccessUnitOnlyAfterVcl) {
  const UnitCase& c = GetParam();
  const NalUnitKind kind = ClassifyNalUnit(c.unit.data(), c.unit.size());
  EXPECT_EQ(kind.vcl, c.vcl);
  EXPECT_EQ(BeginsAccessUnit(kind, true), c.beginsAfterVcl);
  EXPECT_FALSE(BeginsAccessUnit(kind, false));
}

INSTANTIATE_TEST_SUITE_P(Units, AccessUnitBoundaryTest, ::testing::ValuesIn(kUnitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellum
