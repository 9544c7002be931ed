// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the segment listing: hand-worked files, every prefix of them, and
// malformed segments.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "container_fixtures.h"
#include "pack/segment_list.h"

namespace vellum::tools {
namespace {

using testing::kAnimatedFile;
using testing::kStillFile;

// Runs ListSegments over two small fixture files and altered copies of them, and checks the
// offsets, lengths and end state it reports. The first tests pin the exact layout of the still and
// animated files, and the later ones rely on those offsets when they overwrite single bytes.
// Others cut the files at every length, damage one field at a time, or repeat a record many times,
// to fix how a listing ends and what it still holds then.
TEST(ListSegments, ListsTheStillFile) {
  SegmentList s = ListSegments(kStillFile);
  ASSERT_TRUE(s.has_header);
  EXPECT_EQ(s.end, ListEnd::kComplete);
  EXPECT_EQ(s.end_offset, 40u);
  EXPECT_EQ(s.header.offset, 6u);
  EXPECT_EQ(s.header.flags, 1u);
  EXPECT_EQ(s.header.width, 3u);
  EXPECT_EQ(s.header.height, 2u);
  EXPECT_EQ(s.header.frame_count, 1u);
  EXPECT_EQ(s.header.body_offset, 21u);
  ASSERT_EQ(s.infos.size(), 1u);
  EXPECT_EQ(s.infos[0].tag, 0x0100);
  EXPECT_EQ(s.infos[0].offset, 21u);
  EXPECT_EQ(s.infos[0].length, 2u);
  EXPECT_FALSE(s.infos[0].before_header);
  ASSERT_EQ(s.frames.size(), 1u);
  EXPECT_EQ(s.frame_total, 1u);
  EXPECT_EQ(s.frames[0].colour.offset, 27u);
  EXPECT_EQ(s.frames[0].colour.payload_offset, 7u);
  EXPECT_EQ(s.frames[0].colour.payload_size, 6u);
  EXPECT_EQ(s.frames[0].alpha.payload_size, 0u);
}

// With alpha, a frame is two records in a row: frame 0 has colour at 31 and alpha at 41. The info
// segment at 50 lies between the frames and belongs to neither.
TEST(ListSegments, ListsTheAnimatedFile) {
  SegmentList s = ListSegments(kAnimatedFile);
  ASSERT_TRUE(s.has_header);
  EXPECT_EQ(s.end, ListEnd::kComplete);
  EXPECT_EQ(s.header.flags, 0x2E0u);
  EXPECT_EQ(s.header.frame_count, 2u);
  EXPECT_EQ(s.header.color_count, 2u);
  EXPECT_EQ(s.header.body_offset, 31u);
  ASSERT_EQ(s.frames.size(), 2u);
  EXPECT_EQ(s.frames[0].colour.offset, 31u);
  EXPECT_EQ(s.frames[0].delay, 10);
  EXPECT_EQ(s.frames[0].alpha.offset, 41u);
  EXPECT_EQ(s.frames[0].alpha.payload_size, 2u);
  EXPECT_EQ(s.frames[1].colour.offset, 55u);
  EXPECT_EQ(s.frames[1].delay, 500);
  EXPECT_EQ(s.frames[1].alpha.offset, 67u);
  ASSERT_EQ(s.infos.size(), 1u);
  EXPECT_EQ(s.infos[0].tag, 0x0200);
  EXPECT_EQ(s.infos[0].offset, 50u);
  EXPECT_EQ(s.infos[0].length, 1u);
}

TEST(ListSegments, TakesTheRecordAfterAColourRecordAsAlphaWhateverItsTag) {
  std::vector<uint8_t> file = kAnimatedFile;
  file[41] = 0x34;  // frame 0's alpha record now carries tag 0x1234
  file[42] = 0x12;
  SegmentList s = ListSegments(file);
  EXPECT_EQ(s.end, ListEnd::kComplete);
  ASSERT_EQ(s.frames.size(), 2u);
  EXPECT_EQ(s.frames[0].alpha.offset, 41u);
  // Still one info segment: the retagged record was taken by its position and not listed as an
  // unknown segment.
  EXPECT_EQ(s.infos.size(), 1u);
}

TEST(ListSegments, ReadsSegmentsBeforeTheHeader) {
  // Tag 0x0100 with a whole-segment length of 5 moves the header to offset 11.
  std::vector<uint8_t> file = {'V', 'E', 'L', 'L', 'U', 'M', 0x00, 0x01, 0x05, 0x00, 0xAA};
  // The first six bytes of the still file are skipped because the new prefix already holds the
  // magic.
  file.insert(file.end(), kStillFile.begin() + 6, kStillFile.end());
  SegmentList s = ListSegments(file);
  ASSERT_TRUE(s.has_header);
  EXPECT_EQ(s.end, ListEnd::kComplete);
  EXPECT_EQ(s.header.offset, 11u);
  EXPECT_EQ(s.header.body_offset, 26u);
  ASSERT_EQ(s.infos.size(), 2u);
  EXPECT_TRUE(s.infos[0].before_header);
  EXPECT_EQ(s.infos[0].offset, 6u);
  // Before the header a length counts the whole segment, here 2 tag bytes, 2 length bytes and 1 of
  // data. After the header it counts the data alone: the still file's info segment has length 2
  // but takes 6 bytes, from 21 to 27.
  EXPECT_EQ(s.infos[0].length, 5u);
  EXPECT_EQ(s.frames.size(), 1u);
}

TEST(ListSegments, EveryPrefixIsCompleteAtABoundaryAndTruncatedElsewhere) {
  struct Case {
    const char* name;
    const std::vector<uint8_t>* file;
    std::set<size_t> boundaries;  // prefix lengths that end after a whole segment
  };
  // In the animated file 41 is no boundary, since frame 0 is whole only once its alpha record ends
  // at 50.
  const Case cases[] = {{"still", &kStillFile, {21, 27, 40}},
                        {"animated", &kAnimatedFile, {31, 50, 55, 75}}};
  for (const Case& c : cases) {
    for (size_t n = 0; n <= c.file->size(); ++n) {
      std::vector<uint8_t> cut(c.file->begin(), c.file->begin() + n);
      SegmentList s = ListSegments(cut);
      // With 6 or 7 bytes the magic is complete but no tag can be read, which counts as a missing
      // header. Shorter prefixes end inside the magic and longer ones inside a segment, so both
      // are truncated.
      ListEnd want = c.boundaries.count(n) != 0 ? ListEnd::kComplete
                     : n >= 6 && n < 8          ? ListEnd::kNoHeader
                                                : ListEnd::kTruncated;
      EXPECT_EQ(s.end, want) << c.name << ", " << n << " bytes: " << s.problem;
      EXPECT_LE(s.end_offset, n);
    }
  }
}

TEST(ListSegments, ReportsMalformedSegments) {
  struct Case {
    const char* name;
    const std::vector<uint8_t>* base;
    std::function<void(std::vector<uint8_t>&)> change;
    ListEnd end;
    const char* problem;
  };
  // The still file's frame record starts at 27, which puts its payload offset at byte 29 and its
  // little-endian payload size at bytes 30 to 33. A size of 7 is one more than the six bytes left
  // in the file.
  const Case cases[] = {
      {"magic", &kStillFile, [](auto& f) { f[0] = 'X'; }, ListEnd::kCorrupt, "VELLUM"},
      {"sync byte", &kStillFile, [](auto& f) { f[12] = 0; }, ListEnd::kCorrupt, "sync"},
      {"version 2", &kStillFile, [](auto& f) { f[20] = 2; }, ListEnd::kCorrupt, "version"},
      {"info length 0", &kStillFile, [](auto& f) { f[23] = 0; }, ListEnd::kCorrupt, "length 0"},
      {"payload size 0", &kStillFile, [](auto& f) { f[30] = 0; }, ListEnd::kCorrupt, "size of 0"},
      {"payload size 2^31", &kStillFile,
       [](auto& f) {
         // Clearing the low byte removes the old size of 6, so that the value is exactly 2^31.
         f[30] = 0;
         f[33] = 0x80;
       },
       ListEnd::kCorrupt, "2^31"},
      {"payload offset 3", &kStillFile, [](auto& f) { f[29] = 3; }, ListEnd::kCorrupt, "below 7"},
      {"payload past the end", &kStillFile, [](auto& f) { f[30] = 7; }, ListEnd::kTruncated,
       "frame record"},
      {"animated record without delay room", &kAnimatedFile, [](auto& f) { f[33] = 7; },
       ListEnd::kCorrupt, "delay"},
      {"colour table past the end", &kAnimatedFile, [](auto& f) { f[23] = 0xFF; },
       ListEnd::kTruncated, "colour table"},
      {"segment of length 2 before the header", &kStillFile,
       [](auto& f) {
         f.insert(f.begin() + 6, {0x00, 0x01, 0x02, 0x00});
       },
       ListEnd::kCorrupt, "length 2 or less"},
      {"no header", &kStillFile,
       [](auto& f) {
         // Only the magic stays, followed by one complete segment of length 4, so the file ends
         // cleanly but without a header.
         f.resize(6);
         f.insert(f.end(), {1, 0, 4, 0});
       },
       ListEnd::kNoHeader, "no image header"},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy, because the fixtures are shared by all the tests.
    std::vector<uint8_t> file = *c.base;
    c.change(file);
    SegmentList s = ListSegments(file);
    EXPECT_EQ(s.end, c.end) << c.name;
    EXPECT_NE(s.problem.find(c.problem), std::string::npos) << c.name << ": " << s.problem;
  }
}

TEST(ListSegments, KeepsTheHeaderFlagsWhenTheColourTableIsCut) {
  // The cut at 28 falls before the body offset of 31, so the fixed header fields are there but the
  // colour table is not.
  std::vector<uint8_t> cut(kAnimatedFile.begin(), kAnimatedFile.begin() + 28);
  SegmentList s = ListSegments(cut);
  EXPECT_EQ(s.end, ListEnd::kTruncated);
  ASSERT_TRUE(s.has_header);
  EXPECT_EQ(s.header.flags, 0x2E0u);
  EXPECT_TRUE(s.frames.empty());
}

TEST(ListSegments, CapsTheListsOfAHugeFile) {
  // 70000 one-byte frame records after a still header: listed up to the cap,
  // counted in full.
  std::vector<uint8_t> file(kStillFile.begin(), kStillFile.begin() + 21);
  for (int k = 0; k < 70000; ++k) {
    // Each record is 7 fixed bytes and 1 payload byte, and the still header has no alpha, so every
    // record is a frame of its own.
    file.insert(file.end(), {0xE0, 0xFF, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00});
  }
  SegmentList s = ListSegments(file);
  // Reaching the cap does not stop the walk: the file is still read to its end, and only the
  // stored list stays short.
  EXPECT_EQ(s.end, ListEnd::kComplete);
  EXPECT_EQ(s.frames.size(), kMaxListedFrames);
  EXPECT_EQ(s.frame_total, 70000u);
}

}  // namespace
}  // namespace vellum::tools
