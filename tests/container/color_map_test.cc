// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The colour-map reader: the map it builds, its failures, and how the
// context's previous map is kept or replaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/allocation_failure.h"
#include "base/allocator.h"
#include "container/color_map.h"
#include "reader_test_util.h"

namespace vellum::test {
namespace {

// Header first with an animation block and these colours; the table starts
// at file offset 25.
ByteVector ColourFile(const ByteVector& colors, std::optional<uint16_t> count = std::nullopt) {
  HeaderFacts facts = HeaderFacts::Animated(16, 16, 1);
  facts.colors = colors;
  // Without a count the header states as many colours as the bytes hold; with one, it can claim
  // more than the file has, as 0xFFFF over 30 bytes does.
  facts.colorCount = count;
  return ContainerWriter().Header(facts).Bytes();
}

ByteVector Cut(ByteVector bytes, size_t n) {
  bytes.resize(n);
  return bytes;
}

// A copy of a map's values, with the colours held by content, so that == compares the colour bytes
// and not their addresses.
struct MapFields {
  int32_t colorCount;
  int32_t bitDepth;
  uint8_t flag;
  ByteVector colors;
  bool operator==(const MapFields&) const = default;
};

void PrintTo(const MapFields& m, std::ostream* os) {
  *os << "{count " << m.colorCount << ", depth " << m.bitDepth << ", flag " << int{m.flag} << ", "
      << m.colors.size() << " colour bytes}";
}

// The map must not be null. Null colours read as an empty vector whatever the count says, so a map
// without its colours can still be compared: count 2, no bytes.
MapFields Read(const ColorMap* map) {
  const size_t bytes = map->colors ? 3 * static_cast<size_t>(map->colorCount) : 0;
  return {map->colorCount, map->bitDepth, map->flag,
          map->colors ? ByteVector(map->colors, map->colors + bytes) : ByteVector()};
}

class ColorMapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The injected failure is set outside the fixture and would otherwise carry over into the next
    // test.
    base::FailAllocationAfter(-1);
    FreeColorMap(&ctx_);
  }

  // The file bytes live only for this call, while the tests read the map afterwards, so the map
  // has to hold its own copy of the colours.
  ResultCode ReadFrom(const ByteVector& file, ColorMap** map) {
    ExactBuffer buffer(file);
    return ReadColorMap(&ctx_, buffer.data(), buffer.size(), map);
  }

  // Gives the context a one-colour map read earlier.
  ColorMap* ReadEarlierMap() {
    ColorMap* map = nullptr;
    EXPECT_EQ(ReadFrom(ColourFile({7, 8, 9}), &map), OK);
    return map;
  }

  // Zeroed, so colorMap starts out null and TearDown can free it even when a test read no map.
  DecodeContext ctx_{};
};

TEST_F(ColorMapTest, BuildsTheMapFromTheHeaderTable) {
  const ByteVector file = ColourFile({1, 2, 3, 4, 5, 6});
  // 21 header bytes, 4 for the animation block and 2 * 3 for the colours.
  ASSERT_EQ(file.size(), 31u);
  ColorMap* map = nullptr;
  ASSERT_EQ(ReadFrom(file, &map), OK);
  ASSERT_NE(map, nullptr);
  // The returned pointer is the context's own record; FreeColorMap on the context releases it, so
  // the caller must not.
  EXPECT_EQ(map, ctx_.colorMap);
  EXPECT_EQ(Read(map), (MapFields{2, 8, 0, {1, 2, 3, 4, 5, 6}}));
}

TEST_F(ColorMapTest, ReadsCountsAbove256) {
  const ByteVector file = ColourFile(Payload(900));
  ColorMap* map = nullptr;
  ASSERT_EQ(ReadFrom(file, &map), OK);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Read(map), (MapFields{300, 8, 0, Payload(900)}));
  // The same file's header is refused by the public parse.
  ExactBuffer buffer(file);
  HeaderInfo info{};
  EXPECT_EQ(WalkHeaderPublic(buffer.data(), buffer.size(), &info), ERR_UNSUPPORTED);
}

struct FailureCase {
  std::string name;
  ByteVector file;
  ResultCode rc;
  bool nullData = false;
  std::optional<int32_t> size{};
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

// The sizes sit on the limits: 24 is one byte short of the table's start at 25, and 30 is one
// short of its end at 25 + 6 = 31. A count of 65535 needs 196605 table bytes where only 30 exist.
std::vector<FailureCase> FailureCases() {
  const ByteVector two = ColourFile({1, 2, 3, 4, 5, 6});
  return {
      {"NullData", two, ERR_SHORT_DATA, true},
      {"NegativeSize", two, ERR_SHORT_DATA, false, -1},
      {"TwentyFourBytes", Cut(two, 24), ERR_SHORT_DATA},
      {"WrongMagic",
       [&] {
         ByteVector f = two;
         // The last of the six magic letters, so a check of a shorter prefix would miss it.
         f[5] = 'N';
         return f;
       }(),
       ERR_CORRUPT},
      {"FirstSyncByteWrong",
       [&] {
         ByteVector f = two;
         f[11] = 0x00;
         return f;
       }(),
       ERR_CORRUPT},
      {"ThirdSyncByteWrong",
       [&] {
         ByteVector f = two;
         // Offsets 11 to 13 hold A5 80 46; this changes the last by a single bit.
         f[13] = 0x47;
         return f;
       }(),
       ERR_CORRUPT},
      {"NoAnimationBlock",
       ContainerWriter().Header(HeaderFacts::Still(16, 16, kFlagAlpha)).Frame(Payload(4)).Bytes(),
       ERR_UNSUPPORTED},
      {"TableOneByteShort", Cut(two, 30), ERR_SHORT_DATA},
      {"Count65535", ColourFile(Payload(30), 0xFFFF), ERR_SHORT_DATA},
  };
}

class ColorMapFailureTest : public ColorMapTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ColorMapFailureTest, KeepsThePreviousMap) {
  const FailureCase& c = GetParam();
  ColorMap* earlier = ReadEarlierMap();
  ASSERT_NE(earlier, nullptr);

  ExactBuffer buffer(c.file);
  ColorMap untouched{};
  // Points at a dummy, so a failure that wrote null to the output would show.
  ColorMap* map = &untouched;
  const uint8_t* data = c.nullData ? nullptr : buffer.data();
  EXPECT_EQ(ReadColorMap(&ctx_, data, c.size.value_or(buffer.size()), &map), c.rc);
  EXPECT_EQ(map, &untouched);
  EXPECT_EQ(ctx_.colorMap, earlier);
  EXPECT_EQ(Read(earlier), (MapFields{1, 8, 0, {7, 8, 9}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorMapFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ColorMapTest, ZeroCountGivesNoMapAndKeepsThePreviousOne) {
  ColorMap* earlier = ReadEarlierMap();
  ColorMap untouched{};
  ColorMap* map = &untouched;
  const ByteVector file = ColourFile({});
  ASSERT_EQ(file.size(), 25u);
  EXPECT_EQ(ReadFrom(file, &map), OK);
  // The result is OK yet the pointer is null, so a caller must test the pointer as well as the
  // code.
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(ctx_.colorMap, earlier);
  EXPECT_EQ(Read(earlier), (MapFields{1, 8, 0, {7, 8, 9}}));
}

TEST_F(ColorMapTest, SecondReadReplacesTheFirstMap) {
  // The first record is freed by the second read; LeakSanitizer reports it
  // otherwise.
  ReadEarlierMap();
  ColorMap* map = nullptr;
  ASSERT_EQ(ReadFrom(ColourFile({4, 5, 6, 1, 2, 3}), &map), OK);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(ctx_.colorMap, map);
  EXPECT_EQ(Read(map), (MapFields{2, 8, 0, {4, 5, 6, 1, 2, 3}}));
}

TEST_F(ColorMapTest, NoMemoryForTheColoursGivesARecordWithoutThem) {
  // Read before the failure is armed, or its own allocations would use up the count.
  ReadEarlierMap();
  base::FailAllocationAfter(1);  // the record succeeds, its colour array fails
  ColorMap* map = nullptr;
  ASSERT_EQ(ReadFrom(ColourFile({1, 2, 3, 4, 5, 6}), &map), OK);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(ctx_.colorMap, map);
  EXPECT_EQ(map->colors, nullptr);
  // The count stays 2 although no colours are there, so a reader must check colors before indexing
  // by colorCount.
  EXPECT_EQ(Read(map), (MapFields{2, 8, 0, {}}));
}

TEST_F(ColorMapTest, NoMemoryForTheRecordKeepsThePreviousMap) {
  ColorMap* earlier = ReadEarlierMap();
  // The very first allocation fails. The earlier map is still readable afterwards, so it may be
  // released only once the new record exists.
  base::FailAllocationAfter(0);
  ColorMap untouched{};
  ColorMap* map = &untouched;
  EXPECT_EQ(ReadFrom(ColourFile({1, 2, 3, 4, 5, 6}), &map), ERR_INVALID);
  EXPECT_EQ(map, &untouched);
  EXPECT_EQ(ctx_.colorMap, earlier);
  EXPECT_EQ(Read(earlier), (MapFields{1, 8, 0, {7, 8, 9}}));
}

TEST_F(ColorMapTest, FreeColorMapClearsTheField) {
  FreeColorMap(&ctx_);  // no map yet: nothing happens
  EXPECT_EQ(ctx_.colorMap, nullptr);
  ReadEarlierMap();
  // TearDown frees the context again after this; a field left set would be freed twice.
  FreeColorMap(&ctx_);
  EXPECT_EQ(ctx_.colorMap, nullptr);
}

}  // namespace
}  // namespace vellum::test
