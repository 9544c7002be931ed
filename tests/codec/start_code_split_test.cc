// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The start-code scan: where units begin and end, and which start codes are not recognised.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "codec/start_code_split.h"

namespace vellum {
namespace {

struct SplitCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<UnitSpan> units;  // hand-worked offsets and sizes
};

// Shown in test output; printing the bytes would read struct padding.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

const SplitCase kSplitCases[] = {
    // 4-byte codes before VPS, SPS and PPS, a 3-byte code before the slice.
    {"FourUnits",
     {0, 0, 0, 1,    0x40, 0x01, 0x0C,         // VPS at 4
      0, 0, 0, 1,    0x42, 0x01, 0x01,         // SPS at 11
      0, 0, 0, 1,    0x44, 0x01, 0xC1,         // PPS at 18
      0, 0, 1, 0x26, 0x01, 0xAF, 0x09, 0x40},  // slice at 24
     {{4, 3}, {11, 3}, {18, 3}, {24, 5}}},
    // The code at 6 begins in the last 4 bytes (6 >= 10 - 4): not recognised.
    {"CodeInLastFourBytesIgnored", {0, 0, 1, 0x40, 0x01, 0xAA, 0, 0, 1, 0x42}, {{3, 7}}},
    // The code at 5 is the last position recognised (5 < 10 - 4).
    {"CodeJustBeforeLastFourBytes", {0, 0, 1, 0x40, 0x01, 0, 0, 1, 0x42, 0x01}, {{3, 2}, {8, 2}}},
    // No leading start code: the first bytes are a unit of their own, unchanged.
    {"NoLeadingStartCode",
     {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0, 0, 1, 0x40, 0x01, 0xFF, 0xFF},
     {{0, 5}, {8, 4}}},
    // The first search starts at 4, so a code at 1 goes unseen.
    {"CodeBeforePositionFourUnseen", {0xAA, 0, 0, 1, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}, {{0, 9}}},
    // A zero byte before 00 00 01 makes a 4-byte code that begins one byte earlier.
    {"ZeroBeforeThreeByteCode",
     {0, 0, 1, 0x40, 0x01, 0, 0, 0, 1, 0x42, 0x01, 0xAA, 0xBB},
     {{3, 2}, {9, 4}}},
    // Adjacent start codes give an empty unit.
    {"AdjacentStartCodes",
     {0, 0, 0, 1, 0x40, 0x01, 0, 0, 1, 0, 0, 1, 0x42, 0x01, 0xAA, 0xBB},
     {{4, 2}, {9, 0}, {12, 4}}},
    // ... but right behind a leading 3-byte code, at 3, the second code precedes the first
    // search position and stays in the unit.
    {"SecondCodeAtThreeUnseen", {0, 0, 1, 0, 0, 1, 0x40, 0x01, 0xAA, 0xBB}, {{3, 7}}},
    {"FourByteCodeThenThreeByteCode",
     {0, 0, 0, 1, 0, 0, 1, 0x40, 0x01, 0xAA, 0xBB},
     {{4, 0}, {7, 4}}},
    {"SingleUnitOfOneByte", {0, 0, 0, 1, 0x40}, {{4, 1}}},
};

class StartCodeSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StartCodeSplitTest, CutsAtRecognisedStartCodes) {
  const SplitCase& c = GetParam();
  StartCodeSplitter split(c.bytes.data(), c.bytes.size());
  std::vector<UnitSpan> got;
  for (UnitSpan unit; split.Next(&unit);) got.push_back(unit);
  ASSERT_EQ(got.size(), c.units.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].offset, c.units[i].offset) << "unit " << i;
    EXPECT_EQ(got[i].size, c.units[i].size) << "unit " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, StartCodeSplitTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellum
