// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The picture's metadata records as the tool reads them: named by info, and
// carried by decode into the PNG it writes.
#include <gtest/gtest.h>

#include "metadata_fixtures.h"
#include "png_read.h"
#include "tool_runner.h"

namespace vellum::tools::testing {
namespace {

// photo.vlm's image header ends at offset 21; records put there come before
// its first frame, whose payload offset counts from its own record.
constexpr size_t kPhotoHeaderEnd = 21;

// Appends one record: the tag and the body's length as 16-bit numbers, low byte first, then the
// body. Tag 0x4943 with 132 bytes starts 43 49 84 00. The body must stay below 65536 bytes, as the
// length keeps only its low 16 bits.
void AddRecord(std::vector<uint8_t>* body_list, uint16_t tag, const std::vector<uint8_t>& body) {
  body_list->insert(body_list->end(), {static_cast<uint8_t>(tag & 0xFF), static_cast<uint8_t>(tag >> 8),
                                       static_cast<uint8_t>(body.size() & 0xFF),
                                       static_cast<uint8_t>(body.size() >> 8)});
  body_list->insert(body_list->end(), body.begin(), body.end());
}

TEST(ToolMetadata, InfoNamesTheRecordsAndDecodeCarriesThemIntoThePng) {
  // ICC colour space signatures have four characters, hence the space after RGB.
  const std::vector<uint8_t> icc = TinyIccProfile("RGB ");
  const std::vector<uint8_t> exif = ExifWithOrientation(1, false);
  const std::string xmp_text = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>";
  const std::vector<uint8_t> xmp(xmp_text.begin(), xmp_text.end());
  std::vector<uint8_t> records;
  AddRecord(&records, 0x4578, exif);
  AddRecord(&records, 0x584D, xmp);
  AddRecord(&records, 0x4943, icc);
  std::vector<uint8_t> file = ReadBytes(SamplePath("photo"));
  // Proves that a record starts at this offset before others are put there. If the sample's header
  // had another length, the insertion would split a field.
  ASSERT_EQ(file[kPhotoHeaderEnd + 1] << 8 | file[kPhotoHeaderEnd], 0x0100) << "the sample's note";
  file.insert(file.begin() + kPhotoHeaderEnd, records.begin(), records.end());
  std::string dir = ScratchDir();
  WriteBytes(dir + "/m.vlm", file);

  ToolRun info = RunTool({"info", dir + "/m.vlm"});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  // The offset is that of the record, not of its body. The header's 21 bytes, the exif record's 4
  // + 26 and the xmp record's 4 + 48 add up to 103.
  for (const char* line : {"  exif:          26 bytes, orientation 1\n",
                           "  xmp:           48 bytes\n", "  icc profile:   132 bytes\n",
                           "    tag 0x4943 (icc profile) at offset 103, 132 bytes\n"}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;
  }

  // PNG, alone and in a batch; --raw carries nothing.
  ToolRun one = RunTool({"decode", dir + "/m.vlm", "-o", dir + "/m.png"});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  // The report says "left out" when a record is not carried over, so its absence shows that all
  // three were accepted.
  EXPECT_EQ(one.out.find("left out"), std::string::npos) << one.out;
  ToolRun batch = RunTool({"decode", dir + "/m.vlm", "-o", dir + "/out/"});
  ASSERT_EQ(batch.exit_code, 0) << batch.err;
  for (const std::string& png : {dir + "/m.png", dir + "/out/m.png"}) {
    PngMetadataChunks chunks;
    std::string why;
    ASSERT_TRUE(ReadPngMetadata(png, &chunks, &why)) << why;
    EXPECT_EQ(chunks.icc, icc) << png;
    EXPECT_EQ(chunks.exif, exif) << png;
    EXPECT_EQ(chunks.xmp, xmp_text) << png;
    EXPECT_EQ(chunks.counts["iCCP"], 1);
  }

  // A file without metadata gets no chunk for it.
  ASSERT_EQ(RunTool({"decode", SamplePath("photo"), "-o", dir + "/plain.png"}).exit_code, 0);
  PngMetadataChunks plain;
  std::string why;
  ASSERT_TRUE(ReadPngMetadata(dir + "/plain.png", &plain, &why)) << why;
  // Adds up unsigned counts, so 0 means that none of the three is present. count() looks a name up
  // without adding it, which the [] operator would do.
  EXPECT_EQ(plain.counts.count("iCCP") + plain.counts.count("eXIf") + plain.counts.count("iTXt"),
            0u);
}

// A grey profile on a colour picture must not make the decode fail: the tool still ends with 0,
// writes the PNG without the profile and says so in its report.
TEST(ToolMetadata, ProfileThatDoesNotFitThePictureIsLeftOutAndSaid) {
  std::vector<uint8_t> records;
  AddRecord(&records, 0x4943, TinyIccProfile("GRAY"));
  std::vector<uint8_t> file = ReadBytes(SamplePath("photo"));
  file.insert(file.begin() + kPhotoHeaderEnd, records.begin(), records.end());
  std::string dir = ScratchDir();
  WriteBytes(dir + "/grey.vlm", file);
  ToolRun run = RunTool({"decode", dir + "/grey.vlm", "-o", dir + "/grey.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The expected text stops at the opening bracket, so the details given after it may change
  // without breaking the test.
  EXPECT_NE(run.out.find("-> " + dir + "/grey.png (left out: the ICC profile ("), std::string::npos)
      << run.out;
  PngMetadataChunks chunks;
  std::string why;
  ASSERT_TRUE(ReadPngMetadata(dir + "/grey.png", &chunks, &why)) << why;
  // The report alone would not prove the omission, so the written PNG is read back as well.
  EXPECT_TRUE(chunks.icc.empty());
}

}  // namespace
}  // namespace vellum::tools::testing
