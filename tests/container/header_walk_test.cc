// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The header walk and both header record parses: results and what each
// leaves in the HeaderInfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "container/header_walk.h"
#include "reader_test_util.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vellum::test {
namespace {

// The two sides differ and neither has equal high and low bytes, so swapped dimensions or a wrong
// byte order shows up in the compared fields. The unsigned pair goes into the written headers, the
// signed pair into the expected fields.
constexpr uint32_t W = 0x1234;  // 4660
constexpr uint32_t H = 0x0ABC;  // 2748
constexpr int32_t kW = 4660;
constexpr int32_t kH = 2748;

// Takes the bytes by value, so the caller's file stays whole. Callers must pass n no larger than
// the file: resize would otherwise pad with zeros instead of cutting.
ByteVector Cut(ByteVector bytes, size_t n) {
  bytes.resize(n);
  return bytes;
}

// The default flags of 1 give the plain 21-byte file: 6 bytes of magic, a 2-byte tag and 13 fixed
// bytes. Width and height are 32-bit here so that a case can write 65536, one more than the parse
// accepts.
ByteVector StillFile(uint32_t flags = 1, uint32_t width = W, uint32_t height = H) {
  HeaderFacts facts = HeaderFacts::Still(width, height);
  facts.flags = flags;
  return ContainerWriter().Header(facts).Bytes();
}

// The cases change one sync byte at a time, so a parse that compared only part of the mark would
// fail one of them. The result expected is ERR_CORRUPT, unlike a wrong version.
HeaderFacts WithSync(uint8_t a, uint8_t b, uint8_t c) {
  HeaderFacts facts = HeaderFacts::Still(W, H);
  facts.sync = {a, b, c};
  return facts;
}

// Used with 0 and 2; both must give ERR_UNSUPPORTED, so the version check cannot be a one-sided
// comparison.
HeaderFacts WithVersion(uint8_t version) {
  HeaderFacts facts = HeaderFacts::Still(W, H);
  facts.version = version;
  return facts;
}

// Without `count` the header's colour count follows from `colors`, three bytes a colour: six bytes
// are two colours. A given count lets the header claim a table that is not in the data, such as 10
// colours with none written. `extra` adds flag bits.
HeaderFacts AnimatedWith(uint32_t height, uint16_t frames, ByteVector colors,
                         std::optional<uint16_t> count = std::nullopt, uint32_t extra = 0) {
  HeaderFacts facts = HeaderFacts::Animated(W, height, frames, extra);
  facts.colors = std::move(colors);
  facts.colorCount = count;
  return facts;
}

// Cases where both variants give the same result and the same fields.
struct WalkCase {
  std::string name;
  ByteVector file;
  ResultCode rc;
  // Position matters: bodyOffset comes first, width and height next, the colour count ninth, and
  // the last three belong to flag bits that only the context parse records.
  HeaderFields expected;  // S: not written
  bool nullData = false;
  std::optional<int32_t> size{};  // passed instead of the file's length (at most that)
  // Makes gtest name the case in a failure message instead of dumping the struct's bytes.
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<WalkCase> WalkCases() {
  // Expected when the walk ends before it reaches a header segment: even bodyOffset keeps its
  // sentinel.
  const HeaderFields untouched = {S, S, S, S, S, S, S, S, S, S, S, S};
  // Once a header segment is found, bodyOffset becomes -1 before the record is judged, so a
  // rejected header can be told from one that was never reached.
  const HeaderFields rejected = {-1, S, S, S, S, S, S, S, S, S, S, S};
  // bodyOffset 21 is 6 + 2 + 13. For a still image the colour count stays unwritten, since there
  // is no colour table.
  const HeaderFields still = {21, kW, kH, 0, 1, 0, 1, 1, S, S, S, S};
  // Padding for animated headers. The parse wants 25 bytes after the tag, though the fixed part
  // has only 17: with these eight the file is 33 bytes and 33 - 8 = 25 passes, while seven leave
  // 24 and give ERR_SHORT_DATA.
  const ByteVector eight(8, 0);
  // Files whose walk must fail past the first length check are at least 21 bytes long, else they
  // would stop there with ERR_SHORT_DATA. OnlyInfoReachingTheEnd is 6 + 4 + 11 = 21. In the
  // rejected rows the fields written show the order of the checks: the sixth is set from the alpha
  // flag, then raised by 3 for an animated image, and only then are the dimensions judged.
  return {
      // Too short, wrong magic.
      {"NullData", StillFile(), ERR_SHORT_DATA, untouched, true},
      {"TwentyBytes", Cut(StillFile(), 20), ERR_SHORT_DATA, untouched},
      {"ZeroSize", StillFile(), ERR_SHORT_DATA, untouched, false, 0},
      {"NegativeSize", StillFile(), ERR_SHORT_DATA, untouched, false, -1},
      {"WrongMagic", ContainerWriter("VELLUX").Header(HeaderFacts::Still(W, H)).Bytes(),
       ERR_CORRUPT, untouched},

      // Headers that parse.
      {"Still21Bytes", StillFile(), OK, still},
      {"StillWithAlpha", StillFile(1 | kFlagAlpha), OK, {21, kW, kH, 0, 1, 1, 1, 1, S, S, S, S}},
      {"FlagBit4AndFlagsLow15", StillFile(0x1F), OK, {21, kW, kH, 1, 15, 0, 1, 1, S, S, S, S}},
      {"FlagBits10To23NotRead", StillFile(0xFFFC0F), OK, {21, kW, kH, 0, 15, 0, 1, 1, S, S, S, S}},
      {"Width65535", StillFile(1, 65535), OK, {21, 65535, kH, 0, 1, 0, 1, 1, S, S, S, S}},
      {"AnimatedNoColours33Bytes",
       ContainerWriter().Header(AnimatedWith(H, 3, {})).Raw(eight).Bytes(),
       OK,
       {25, kW, kH, 0, 0, 3, 1, 3, 0, S, S, S}},
      {"AnimatedAlphaTwoColours",
       ContainerWriter()
           .Header(AnimatedWith(H, 2, {1, 2, 3, 4, 5, 6}, std::nullopt, kFlagAlpha))
           .Frame(Payload(4))
           .Bytes(),
       OK,
       {31, kW, kH, 0, 0, 4, 1, 2, 2, S, S, S}},
      // The colour table is not checked by the walk: bodyOffset 8 + 17 + 30.
      {"ColourTableNotArrivedYet",
       ContainerWriter().Header(AnimatedWith(H, 1, {}, 10)).Raw(eight).Bytes(),
       OK,
       {55, kW, kH, 0, 0, 3, 1, 1, 10, S, S, S}},

      // Segments before the header: length counts the whole segment there.
      {"InfoBeforeHeader",
       ContainerWriter().InfoBeforeHeader(0x0100, {0xEE}).Header(HeaderFacts::Still(W, H)).Bytes(),
       OK,
       {26, kW, kH, 0, 1, 0, 1, 1, S, S, S, S}},
      {"FrameRecordBeforeHeader",
       ContainerWriter().Frame(Payload(3)).Header(HeaderFacts::Still(W, H)).Bytes(),
       OK,
       {33, kW, kH, 0, 1, 0, 1, 1, S, S, S, S}},
      {"SevenByteFrameRecordBeforeHeader",
       ContainerWriter().Record({.delayField = false}).Header(HeaderFacts::Still(W, H)).Bytes(),
       OK,
       {28, kW, kH, 0, 1, 0, 1, 1, S, S, S, S}},
      {"OnlyInfoReachingTheEnd", ContainerWriter().InfoBeforeHeader(0x0100, Payload(11)).Bytes(),
       ERR_INVALID, untouched},
      {"TagWithoutRecordAtTheEnd",
       ContainerWriter().InfoBeforeHeader(0x0100, Payload(11)).U16(kTagImageHeader).Bytes(),
       ERR_INVALID, untouched},
      // 6 + 10 + (2^32 - 1) wraps to 15 in 32 bits, where a header lies.
      {"HugeFrameRecordBeforeHeader",
       ContainerWriter()
           .Record({.payload = ContainerWriter("").Header(HeaderFacts::Still(W, H)).Bytes(),
                    .payloadOffset = 10,
                    .payloadSize = 0xFFFFFFFFu})
           .Bytes(),
       ERR_INVALID, untouched},
      {"InfoLengthTwoBeforeHeader",
       ContainerWriter().InfoWithLength(0x0100, 2, Payload(20)).Bytes(), ERR_CORRUPT, untouched},
      {"InfoLengthZeroBeforeHeader",
       ContainerWriter().InfoWithLength(0x0100, 0, Payload(20)).Bytes(), ERR_CORRUPT, untouched},
      {"SixByteFrameRecordBeforeHeader",
       ContainerWriter().Record({.delayField = false, .payloadOffset = 6}).Raw(Payload(20)).Bytes(),
       ERR_CORRUPT, untouched},
      {"FrameHeadCutBeforeHeader",
       ContainerWriter().InfoBeforeHeader(0x0100, Payload(8)).Raw({0xE0, 0xFF, 0x09}).Bytes(),
       ERR_SHORT_DATA, untouched},
      {"InfoHeadCutBeforeHeader",
       ContainerWriter().InfoBeforeHeader(0x0100, Payload(8)).Raw({0x00, 0x01, 0x05}).Bytes(),
       ERR_SHORT_DATA, untouched},

      // The header segment is found but rejected.
      {"RecordFixedBytesBeyondData",
       Cut(ContainerWriter()
               .InfoBeforeHeader(0x0100, {0xEE})
               .Header(HeaderFacts::Still(W, H))
               .Bytes(),
           25),
       ERR_SHORT_DATA, rejected},
      {"ThirdSyncByteWrong", ContainerWriter().Header(WithSync(0xA5, 0x80, 0x47)).Bytes(),
       ERR_CORRUPT, rejected},
      {"FirstSyncByteWrong", ContainerWriter().Header(WithSync(0xA4, 0x80, 0x46)).Bytes(),
       ERR_CORRUPT, rejected},
      {"Version2", ContainerWriter().Header(WithVersion(2)).Bytes(), ERR_UNSUPPORTED, rejected},
      {"Version0", ContainerWriter().Header(WithVersion(0)).Bytes(), ERR_UNSUPPORTED, rejected},
      {"AnimatedRemainingBelow25",
       ContainerWriter().Header(AnimatedWith(H, 3, {})).Raw(ByteVector(7, 0)).Bytes(),
       ERR_SHORT_DATA,
       {-1, S, S, S, S, 0, S, S, S, S, S, S}},
      {"Width65536",
       StillFile(1 | kFlagAlpha, 65536),
       ERR_INVALID,
       {-1, S, S, S, S, 1, S, S, S, S, S, S}},
      {"Width16777215", StillFile(1, 0xFFFFFF), ERR_INVALID, {-1, S, S, S, S, 0, S, S, S, S, S, S}},
      {"Height65536Animated",
       ContainerWriter().Header(AnimatedWith(65536, 1, {1, 2, 3, 4, 5, 6})).Raw(eight).Bytes(),
       ERR_INVALID,
       {-1, S, S, S, S, 3, S, S, 2, S, S, S}},
  };
}

class HeaderWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(HeaderWalkTest, BothVariantsGiveTheResultAndFields) {
  const WalkCase& c = GetParam();
  ExactBuffer buffer(c.file);
  const uint8_t* data = c.nullData ? nullptr : buffer.data();
  // Lets a case pass 0 or -1 while the data pointer stays valid, which separates the size check
  // from the null check.
  const int32_t size = c.size.value_or(buffer.size());
  // Every field starts as the sentinel, so a write the parse should not have made shows as a
  // difference.
  HeaderInfo pub = FromFields({S, S, S, S, S, S, S, S, S, S, S, S});
  // Copied before the first walk, so the context parse starts from sentinels and not from what the
  // public parse left.
  HeaderInfo ctx = pub;
  EXPECT_EQ(WalkHeaderPublic(data, size, &pub), c.rc);
  EXPECT_EQ(Fields(pub), c.expected);
  EXPECT_EQ(WalkHeaderContext(data, size, &ctx), c.rc);
  EXPECT_EQ(Fields(ctx), c.expected);
}

// The name becomes part of the test's name, so it must be unique in the list and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderWalkTest, ::testing::ValuesIn(WalkCases()),
                         [](const auto& info) { return info.param.name; });

// Cases where the public and the context parse part ways.
struct VariantCase {
  std::string name;
  ByteVector file;
  ResultCode publicRc;
  HeaderFields publicFields;
  ResultCode contextRc;
  HeaderFields contextFields;
  friend void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }
};

// The parses differ in two ways: the public one rejects more than 256 colours, after storing the
// count, and only the context one records flag bits 7 to 9. With 257 colours the context's
// bodyOffset is 25 + 3 * 257 = 796.
std::vector<VariantCase> VariantCases() {
  const ByteVector eight(8, 0);
  return {
      {"Colours257",
       ContainerWriter().Header(AnimatedWith(H, 2, Payload(771))).Raw(eight).Bytes(),
       ERR_UNSUPPORTED,
       {-1, S, S, S, S, 0, S, S, 257, S, S, S},
       OK,
       {796, kW, kH, 0, 0, 3, 1, 2, 257, S, S, S}},
      {"Colours256",
       ContainerWriter().Header(AnimatedWith(H, 2, Payload(768))).Raw(eight).Bytes(),
       OK,
       {793, kW, kH, 0, 0, 3, 1, 2, 256, S, S, S},
       OK,
       {793, kW, kH, 0, 0, 3, 1, 2, 256, S, S, S}},
      // Flags 513: bits 0 and 9. A clear bit leaves the context's field alone.
      {"Flags513",
       StillFile(513),
       OK,
       {21, kW, kH, 0, 1, 0, 1, 1, S, S, S, S},
       OK,
       {21, kW, kH, 0, 1, 0, 1, 1, S, S, S, 1}},
      {"Chroma444Only",
       StillFile(0x81),
       OK,
       {21, kW, kH, 0, 1, 0, 1, 1, S, S, S, S},
       OK,
       {21, kW, kH, 0, 1, 0, 1, 1, S, 1, S, S}},
      // The public record is written in its first nine fields only.
      {"AllColourBitsNineFieldRecord",
       ContainerWriter()
           .Header(AnimatedWith(H, 5, {9, 8, 7}, std::nullopt, 0x380))
           .Raw(eight)
           .Bytes(),
       OK,
       {28, kW, kH, 0, 0, 3, 1, 5, 1, S, S, S},
       OK,
       {28, kW, kH, 0, 0, 3, 1, 5, 1, 1, 1, 1}},
      {"Width65536SetsTheBitFieldsFirst",
       StillFile(1 | kFlagAlpha | 0x380, 65536),
       ERR_INVALID,
       {-1, S, S, S, S, 1, S, S, S, S, S, S},
       ERR_INVALID,
       {-1, S, S, S, S, 1, S, S, S, 1, 1, 1}},
  };
}

class HeaderVariantTest : public ::testing::TestWithParam<VariantCase> {};

// Both parses read the same bytes from equal starting records, so a difference between the results
// comes from the parse alone.
TEST_P(HeaderVariantTest, PublicAndContextParse) {
  const VariantCase& c = GetParam();
  ExactBuffer buffer(c.file);
  HeaderInfo pub = FromFields({S, S, S, S, S, S, S, S, S, S, S, S});
  HeaderInfo ctx = pub;
  EXPECT_EQ(WalkHeaderPublic(buffer.data(), buffer.size(), &pub), c.publicRc);
  EXPECT_EQ(Fields(pub), c.publicFields);
  EXPECT_EQ(WalkHeaderContext(buffer.data(), buffer.size(), &ctx), c.contextRc);
  EXPECT_EQ(Fields(ctx), c.contextFields);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderVariantTest, ::testing::ValuesIn(VariantCases()),
                         [](const auto& info) { return info.param.name; });

#if defined(__linux__)
// A header near the end of a buffer of 2^31 - 1 bytes whose colour table would
// put bodyOffset past what a 32-bit offset holds: the table can never arrive,
// so the parse reports short data instead of a wrapped offset. Only the first
// and last pages of the reserved range are touched.
TEST(HeaderWalkLargeBufferTest, BodyOffsetBeyond32BitsIsShortData) {
  if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  // One byte more than the size passed to the walk, which is the largest an int32_t holds.
  const size_t mapped = size_t{1} << 31;
  // Anonymous pages read as zero and take memory only when touched, so reserving 2 GiB costs
  // little.
  void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // A failed reservation says nothing about the parse, so the test is skipped, not failed.
  if (region == MAP_FAILED) GTEST_SKIP() << "cannot reserve 2 GiB";
  auto* data = static_cast<uint8_t*>(region);
  const int32_t size = INT32_MAX;
  // Leaves 98 bytes after the header's tag, well over the 25 an animated header needs, so the
  // short-data result cannot come from that check.
  const int64_t headerPos = INT32_MAX - 100;

  // A frame record at 6 whose span (7 + payloadSize) reaches headerPos.
  const ByteVector head =
      ContainerWriter()
          .Record({.delayField = false, .payloadSize = static_cast<uint32_t>(headerPos - 6 - 7)})
          .Bytes();
  std::copy(head.begin(), head.end(), data);
  // An animated header with 65535 colours: bodyOffset would be
  // headerPos + 2 + 17 + 3 * 65535 = 2^31 + 196523.
  const ByteVector header = ContainerWriter("").Header(AnimatedWith(H, 1, {}, 0xFFFF)).Bytes();
  // The writer was given an empty magic, so the copied bytes begin with the header's tag, right
  // where the frame record's span ends.
  std::copy(header.begin(), header.end(), data + headerPos);

  HeaderInfo info = FromFields({S, S, S, S, S, S, S, S, S, S, S, S});
  EXPECT_EQ(WalkHeaderContext(data, size, &info), ERR_SHORT_DATA);
  // -1 instead of the sentinel proves that the walk crossed the huge record and found the header,
  // so the short-data result came from the record's parse.
  EXPECT_EQ(info.bodyOffset, -1);
  // The checks above are EXPECTs, which do not return on failure, so the mapping is released
  // either way.
  munmap(region, mapped);
}
#endif

}  // namespace
}  // namespace vellum::test
