// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Every reader over every prefix of valid files, and over mutated and
// random-ish byte strings, each input in a heap block of exactly its size.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "container/additional_info.h"
#include "container/color_map.h"
#include "container/frame_walk.h"
#include "container/header_walk.h"
#include "reader_test_util.h"

namespace vellum::test {
namespace {

// Where one additional-info segment's body must be found. `body` counts from the start of the file
// and skips the segment's own 4 bytes of tag and length.
struct InfoAt {
  uint16_t tag;
  int32_t body;  // offset of the body
  int32_t length;
};

// A valid file and what each reader must report once enough of it is there.
struct Fixture {
  std::string name;
  ByteVector file;
  int32_t headerMin;               // shortest prefix whose header parses
  std::vector<int32_t> frameEnds;  // end of each frame's last record
  std::vector<int32_t> delays;     // animated images: each frame's delay
  int32_t colorCount;              // colour table entries; -1: no animation block
  ResultCode colorMapRc;           // colour-map result once 25 bytes (and the table) are there
  std::vector<InfoAt> infos;
};

// Writes a file and its expected offsets together, so that the fixture never needs hand-counted
// positions. The constructor takes the expectations known beforehand; EndFrame and Info add the
// rest as the bytes are written.
class FixtureBuilder {
 public:
  explicit FixtureBuilder(Fixture f) : f_(std::move(f)) {}
  // Segments written straight through the writer leave no expectation behind; only EndFrame and
  // Info record one.
  ContainerWriter& w() { return writer_; }
  // Call this after the frame and its alpha record are both written. The position is taken from
  // the writer as it stands, so an earlier call would declare the frame complete too soon.
  FixtureBuilder& EndFrame() {
    f_.frameEnds.push_back(writer_.size());
    return *this;
  }
  FixtureBuilder& Info(uint16_t tag, const ByteVector& body) {
    // The offset has to be taken before the segment is written. With the writer at 21, a two-byte
    // body starts at 25 and ends at 27.
    f_.infos.push_back({tag, writer_.size() + 4, static_cast<int32_t>(body.size())});
    writer_.Info(tag, body);
    return *this;
  }
  Fixture Done() {
    f_.file = writer_.Bytes();
    return f_;
  }

 private:
  Fixture f_;
  ContainerWriter writer_;
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> out;
  {
    // The empty braces after the name, after 21 and at the end are the file, the frame ends and
    // the infos, which the builder fills. The empty list before -1 is the delays, which marks a
    // still image for CheckPrefix.
    FixtureBuilder b({"Still", {}, 21, {}, {}, -1, ERR_UNSUPPORTED, {}});
    b.w().Header(HeaderFacts::Still(16, 16));
    b.w().Frame(Payload(5));
    b.EndFrame();
    out.push_back(b.Done());
  }
  {
    FixtureBuilder b({"StillAlphaWithInfo", {}, 21, {}, {}, -1, ERR_UNSUPPORTED, {}});
    HeaderFacts header = HeaderFacts::Still(16, 16);
    header.flags = 2 | kFlagAlpha;  // two frames may be asked for
    b.w().Header(header);
    b.Info(0x0100, {1, 2});
    b.w().Frame(Payload(4)).Alpha(Payload(3));
    b.EndFrame();
    b.w().Frame(Payload(2)).Alpha(Payload(2));
    b.EndFrame();
    b.Info(0x0200, {7});
    out.push_back(b.Done());
  }
  {
    HeaderFacts header = HeaderFacts::Animated(16, 16, 3);
    header.colors = {1, 2, 3, 4, 5, 6};
    // The table of two colours ends at 25 + 3 * 2 = 31, before the 33 bytes the header needs.
    // Prefixes of 31 and 32 bytes must therefore yield a colour map although both header walks
    // still report ERR_SHORT_DATA.
    FixtureBuilder b({"AnimatedWithColours", {}, 33, {}, {100, 200, 300}, 2, OK, {}});
    b.w().Header(header);
    b.w().Frame(Payload(4), 100);
    b.EndFrame();
    b.Info(0x0100, {1, 2, 3});
    b.w().Frame(Payload(2), 200);
    b.EndFrame();
    b.w().Frame(Payload(3), 300);
    b.EndFrame();
    b.Info(0x0200, {4});
    out.push_back(b.Done());
  }
  {
    // A colour count of 0 is not the same as -1: the animation block exists but its table is
    // empty, so the colour-map reader must return OK from 25 bytes on.
    FixtureBuilder b({"AnimatedAlpha", {}, 33, {}, {7, 9}, 0, OK, {}});
    b.w().Header(HeaderFacts::Animated(16, 16, 2, kFlagAlpha));
    b.w().Frame(Payload(4), 7).Alpha(Payload(3));
    b.EndFrame();
    b.Info(0x0300, {5});
    b.w().Frame(Payload(2), 9).Alpha(Payload(1));
    b.EndFrame();
    out.push_back(b.Done());
  }
  {
    // The colour-map reader expects the header at 6 and finds the sync
    // bytes missing.
    FixtureBuilder b({"InfoBeforeHeader", {}, 26, {}, {}, -1, ERR_CORRUPT, {}});
    // The leading segment takes 2 + 2 + 1 = 5 bytes, which moves the shortest parsing prefix from
    // 21 to 26. It bypasses the builder's Info, so CheckPrefix does not look its tag up.
    b.w().InfoBeforeHeader(0x0900, {0xEE}).Header(HeaderFacts::Still(16, 16));
    b.w().Frame(Payload(3));
    b.EndFrame();
    out.push_back(b.Done());
  }
  return out;
}

// Reads the reference fields from the whole file. The expectation is non-fatal because the
// function returns a value; after a failure the caller gets whatever the walk left in the zeroed
// struct.
HeaderFields Parse(const ByteVector& file, bool publicVariant) {
  ExactBuffer buffer(file);
  HeaderInfo info{};
  const ResultCode rc = publicVariant ? WalkHeaderPublic(buffer.data(), buffer.size(), &info)
                                      : WalkHeaderContext(buffer.data(), buffer.size(), &info);
  EXPECT_EQ(rc, OK);
  return Fields(info);
}

void CheckPrefix(const Fixture& f, size_t n, const HeaderFields& fullPublic,
                 const HeaderFields& fullContext) {
  ExactBuffer buffer(f.file, n);
  const int32_t size = buffer.size();
  // The limit is checked from both sides: for "Still", 20 bytes must be short and 21 must parse. A
  // walk that succeeds too early fails the test as well.
  const bool headerThere = size >= f.headerMin;

  HeaderInfo pub{};
  HeaderInfo con{};
  EXPECT_EQ(WalkHeaderPublic(buffer.data(), size, &pub), headerThere ? OK : ERR_SHORT_DATA);
  EXPECT_EQ(WalkHeaderContext(buffer.data(), size, &con), headerThere ? OK : ERR_SHORT_DATA);
  if (headerThere) {
    EXPECT_EQ(Fields(pub), fullPublic);
    EXPECT_EQ(Fields(con), fullContext);
  }

  // The context was made when the whole header had arrived.
  DecodeContext ctx = ContextFromHeader(FromFields(fullContext));
  // All frames share one context and are asked for in ascending order, so a walk that came up
  // short is followed by further walks on the same context. Frame ends only grow, so those must
  // come up short too.
  for (size_t k = 0; k < f.frameEnds.size(); ++k) {
    const bool complete = size >= f.frameEnds[k];
    EXPECT_EQ(LocateFrame(&ctx, buffer.data(), size, static_cast<int32_t>(k)),
              complete ? OK : ERR_SHORT_DATA)
        << "frame " << k;
    // Starting from 0 shows that the walk itself stores -1 when it fails.
    int32_t delay = 0;
    const ResultCode rc = WalkDelayTime(&ctx, buffer.data(), size, static_cast<int32_t>(k), &delay);
    if (f.delays.empty()) {
      EXPECT_EQ(rc, ERR_INVALID);
      EXPECT_EQ(delay, -1);
    } else {
      EXPECT_EQ(rc, complete ? OK : ERR_SHORT_DATA) << "frame " << k;
      EXPECT_EQ(delay, complete ? f.delays[k] : -1) << "frame " << k;
    }
  }

  ColorMap* map = nullptr;
  // Without an animation block 25 bytes are enough to reach the final verdict. With two colours
  // the limit is 25 + 6 = 31. Below the limit ERR_SHORT_DATA is expected even where the full file
  // gives another error.
  const bool tableThere = size >= 25 && (f.colorCount < 0 || size >= 25 + 3 * f.colorCount);
  EXPECT_EQ(ReadColorMap(&ctx, buffer.data(), size, &map),
            tableThere ? f.colorMapRc : ERR_SHORT_DATA);
  // Runs after failed reads too, so it has to cope with a context for which no map was made. `map`
  // must not be used after this.
  FreeColorMap(&ctx);

  for (const InfoAt& info : f.infos) {
    uint8_t* infoData = nullptr;
    int32_t infoSize = -1;
    const ResultCode rc =
        WalkAdditionalInfo(&ctx, buffer.data(), size, info.tag, &infoData, &infoSize);
    // The walk wants 7 bytes at bodyOffset before it looks at anything.
    if (size >= info.body + info.length && size >= fullContext[0] + 7) {
      EXPECT_EQ(rc, OK) << "tag " << info.tag;
      // The result points into the caller's buffer instead of a copy, so there is nothing to free
      // and it lives only as long as the buffer.
      EXPECT_EQ(infoData, buffer.data() + info.body);
      EXPECT_EQ(infoSize, info.length);
    } else {
      // Which of the two codes a given cut produces is deliberately left open; only success would
      // be wrong here.
      EXPECT_TRUE(rc == ERR_SHORT_DATA || rc == ERR_INVALID) << "tag " << info.tag << ": " << rc;
    }
  }
}

TEST(ReaderPrefixTest, EveryPrefixIsShortOrComplete) {
  for (const Fixture& f : Fixtures()) {
    // The reference comes from the same walks that are being tested. This test therefore proves
    // that prefixes agree with the whole file, not that the field values themselves are right.
    const HeaderFields fullPublic = Parse(f.file, true);
    const HeaderFields fullContext = Parse(f.file, false);
    // The bounds include the empty prefix and the uncut file.
    for (size_t n = 0; n <= f.file.size(); ++n) {
      SCOPED_TRACE(f.name + " cut at " + std::to_string(n));
      CheckPrefix(f, n, fullPublic, fullContext);
      // One wrong limit tends to fail at many cuts, so the test stops at the first one.
      if (HasFailure()) return;
    }
  }
}

// A result code added to the library must be added here too, or the noise tests will reject it.
bool IsResultCode(ResultCode rc) {
  return rc == OK || rc == ERR_INVALID || rc == ERR_CORRUPT || rc == ERR_UNSUPPORTED ||
         rc == ERR_SHORT_DATA;
}

// Runs every reader over data[0..size) with `ctx` and checks what any input
// must give: a known code, and on success results that lie inside the data.
void CheckAllReaders(const ExactBuffer& buffer, DecodeContext ctx) {
  const uint8_t* data = buffer.data();
  const int32_t size = buffer.size();
  for (bool publicVariant : {true, false}) {
    HeaderInfo info{};
    const ResultCode rc =
        publicVariant ? WalkHeaderPublic(data, size, &info) : WalkHeaderContext(data, size, &info);
    ASSERT_TRUE(IsResultCode(rc)) << rc;
    if (rc == OK) {
      EXPECT_GE(info.bodyOffset, 21);
      EXPECT_LE(info.width, 65535);
      EXPECT_LE(info.height, 65535);
      // The accepted types have a gap at 2, so a plain range check would let a wrong value
      // through.
      EXPECT_TRUE(info.imageType == 0 || info.imageType == 1 || info.imageType == 3 ||
                  info.imageType == 4);
    }
  }
  // Besides ordinary indices this asks for a negative one and for 5, which is past the last frame
  // of every fixture.
  for (int32_t k : {-1, 0, 1, 2, 5}) {
    // LocateFrame works on a copy so that its changes to the context do not reach WalkDelayTime.
    // WalkDelayTime itself keeps using `ctx`, so each call starts from what the previous one left.
    DecodeContext walk = ctx;
    ASSERT_TRUE(IsResultCode(LocateFrame(&walk, data, size, k)));
    int32_t delay = 0;
    const ResultCode rc = WalkDelayTime(&ctx, data, size, k, &delay);
    ASSERT_TRUE(IsResultCode(rc));
    if (rc == OK) {
      EXPECT_GE(delay, 0);
      EXPECT_LE(delay, 65535);
    }
  }
  ColorMap* map = nullptr;
  const ResultCode mapRc = ReadColorMap(&ctx, data, size, &map);
  ASSERT_TRUE(IsResultCode(mapRc));
  // Success without a map is accepted; there is then nothing to compare.
  if (mapRc == OK && map != nullptr) {
    // The product is widened to 64 bits because a garbage count could overflow 32. The check is
    // fatal since the comparison below reads that many bytes from both sides.
    ASSERT_LE(25 + 3 * int64_t{map->colorCount}, size);
    EXPECT_EQ(ByteVector(map->colors, map->colors + 3 * map->colorCount),
              ByteVector(data + 25, data + 25 + 3 * map->colorCount));
  }
  FreeColorMap(&ctx);
  for (uint32_t tag : {0x0100u, 0x0015u, 0xFFE0u, 0x0000u}) {
    uint8_t* infoData = nullptr;
    int32_t infoSize = -1;
    const ResultCode rc = WalkAdditionalInfo(&ctx, data, size, tag, &infoData, &infoSize);
    ASSERT_TRUE(IsResultCode(rc));
    if (rc == OK) {
      // Fatal, because the distance computed below only makes sense for a pointer at or after the
      // start of the data.
      ASSERT_GE(infoData, data);
      ASSERT_GE(infoSize, 0);
      EXPECT_LE(infoData - data + int64_t{infoSize}, size);
    }
  }
}

// The context for `file`: from its header when that parses, else `fallback`.
DecodeContext ContextOrFallback(const ExactBuffer& buffer, const DecodeContext& fallback) {
  HeaderInfo info{};
  if (WalkHeaderContext(buffer.data(), buffer.size(), &info) == OK) {
    return ContextFromHeader(info);
  }
  return fallback;
}

TEST(ReaderNoiseTest, MutatedFilesGiveKnownCodes) {
  for (const Fixture& f : Fixtures()) {
    // Used when a mutation stops the header from parsing, so the frame, colour and info readers
    // still run over the damaged bytes instead of being skipped.
    const DecodeContext original = ContextFromHeader(FromFields(Parse(f.file, false)));
    for (size_t i = 0; i < f.file.size(); ++i) {
      const uint8_t was = f.file[i];
      // For an old byte of 0x15 the last two values are 0x95 and 0x16; 0xFF plus one wraps to
      // 0x00. A value may equal the old byte, in which case the intact file is checked again.
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x15}, uint8_t{0xE0},
                            uint8_t(was ^ 0x80), uint8_t(was + 1)}) {
        ByteVector mutated = f.file;
        mutated[i] = value;
        SCOPED_TRACE(f.name + ": byte " + std::to_string(i) + " := " + std::to_string(value));
        ExactBuffer buffer(mutated);
        CheckAllReaders(buffer, ContextOrFallback(buffer, original));
        if (HasFailure()) return;
      }
    }
  }
}

TEST(ReaderNoiseTest, RandomBytesGiveKnownCodes) {
  // The standard fixes the output of mt19937 for a given seed, so a failing round can be repeated
  // anywhere. Adding or removing a draw changes all later inputs.
  const uint32_t seed = 20260101;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto byte = [&] { return static_cast<uint8_t>(rng()); };
  const ByteVector headerStart = ContainerWriter().U16(kTagImageHeader).Bytes();
  for (int round = 0; round < 20000; ++round) {
    // Random lengths around the fixed offsets; most strings start with the
    // magic, many with a header tag and plausible sync bytes, so that the
    // readers get past their first checks.
    const size_t length = rng() % 96;
    // Every fourth round is pure noise. The others begin with 6 bytes of magic and the 2-byte
    // header tag.
    ByteVector bytes = round % 4 == 0 ? ByteVector() : headerStart;
    if (round % 4 != 0) bytes.insert(bytes.begin(), {'V', 'E', 'L', 'L', 'U', 'M'});
    while (bytes.size() < length) bytes.push_back(byte());
    // Cuts the fixed start when the length is below 8; a length of 5 leaves only "VELLU".
    bytes.resize(length);
    // Odd rounds are never multiples of four, so the sync bytes always follow a magic and a header
    // tag.
    if (round % 2 == 1 && length >= 14) {
      bytes[11] = 0xA5;
      bytes[12] = 0x80;
      bytes[13] = 0x46;
    }
    // Sprinkle segment tags and small lengths.
    for (size_t i = 14; i + 1 < bytes.size(); i += 1 + rng() % 9) {
      // Read low byte first, the pair is 0xFFE0, one of the tags CheckAllReaders asks for. The
      // other branch writes a length of 0 to 11 at the place it would have if a tag stood at `i`.
      if (rng() % 3 == 0) {
        bytes[i] = 0xE0;
        bytes[i + 1] = 0xFF;
      } else if (rng() % 4 == 0 && i + 3 < bytes.size()) {
        bytes[i + 2] = static_cast<uint8_t>(rng() % 12);
        bytes[i + 3] = 0;
      }
    }
    ExactBuffer buffer(bytes);
    DecodeContext fallback{};
    const int32_t types[] = {0, 1, 3, 4};
    fallback.imageType = types[rng() % 4];
    // Alpha is kept in step with the type: 1 and 4 have it, 0 and 3 do not.
    fallback.hasAlpha = (fallback.imageType == 1 || fallback.imageType == 4) ? 1 : 0;
    fallback.frameCount = static_cast<int32_t>(rng() % 8);
    fallback.stillFrameLimit = static_cast<int32_t>(rng() % 16);
    // Offsets run up to 9 past the end of the data, so readers also start outside it. The added 10
    // keeps the divisor above zero for an empty input.
    fallback.bodyOffset = static_cast<int32_t>(rng() % (length + 10));
    fallback.walkPos = static_cast<int32_t>(rng() % (length + 10));
    fallback.walkIndex = static_cast<int32_t>(rng() % 4);
    SCOPED_TRACE("round " + std::to_string(round));
    CheckAllReaders(buffer, ContextOrFallback(buffer, fallback));
    // When the random header parses, this second run pairs the bytes with a context that need not
    // match them.
    CheckAllReaders(buffer, fallback);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace vellum::test
