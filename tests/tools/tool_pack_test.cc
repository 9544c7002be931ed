// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum pack` round trips: streams packed by the tool, decoded by it, and
// compared with ffmpeg's decode of the same streams; and the refusals.
#include <gtest/gtest.h>
#include <vellum/vellumDecoder.h>

#include "png_read.h"
#include "tool_runner.h"

namespace vellum::tools::testing {
namespace {

// Packs coded picture streams into an image file with the vellum tool, run as a child process, and
// checks what comes back out of it. The round trips decode that file, either with the tool again
// or through direct library calls, and compare the bytes with reference planes or with the values
// given on the command line. The refusals run `pack` on bad input and expect an exit status of 1,
// a single line of error text and no output file. Each run of the tool gets its paths from the
// helpers in tool_runner.h, and files go into a fresh scratch directory, so one case cannot see
// the output of another.
std::vector<uint8_t> Concat(const std::vector<std::string>& paths) {
  std::vector<uint8_t> all;
  for (const std::string& p : paths) {
    std::vector<uint8_t> b = ReadBytes(p);
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

// Builds the name the tool gives to one frame's output under `--all`: the index goes before the
// extension, padded to three digits, so stem "/d/out", k = 1 and ".yuv" give "/d/out-001.yuv".
// Sixteen bytes hold the dash and the longest int with its terminator.
std::string Numbered(const std::string& stem, int k, const char* ext) {
  char n[16];
  std::snprintf(n, sizeof n, "-%03d", k);
  return stem + n + ext;
}

TEST(PackRoundTrip, PlanarOutputEqualsFfmpegsDecode) {
  struct Case {
    const char* name;
    std::vector<std::string> pack;  // after "pack -o FILE"
    int frames;
    const char* reference;  // ffmpeg's raw decode of the streams
  };
  // A pointer to StreamPath that keeps the table short. StreamPath only joins strings, so a delay
  // suffix such as ":40" passes through it untouched and reaches the tool.
  auto s = StreamPath;
  const Case cases[] = {
      // 201x151 in 4:2:0: the planes are those of the 202x152 pictures.
      {"still of odd size", {"--size", "201x151", "--frame", s("still.hevc")}, 1, "still.yuv"},
      {"animation of P pictures",
       {"--size", "128x96", "--animated", "--frame", s("anim/000.hevc:40"), "--frame",
        s("anim/001.hevc"), "--frame", s("anim/002.hevc:7"), "--frame", s("anim/003.hevc"),
        "--frame", s("anim/004.hevc")},
       5,
       "anim.yuv"},
      {"animation with alpha plane (colour planes only)",
       {"--size", "128x96", "--animated", "--frame", s("acolour/000.hevc"), "--frame",
        s("acolour/001.hevc"), "--alpha", s("ashape/000.hevc"), "--alpha", s("ashape/001.hevc")},
       2,
       "acolour.yuv"},
      {"4:4:4 of odd size",
       {"--size", "97x65", "--chroma444", "--frame", s("c444.hevc")},
       1,
       "c444.yuv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case: outputs of an earlier case with more frames would otherwise
    // still lie under the same names.
    std::string dir = ScratchDir();
    std::vector<std::string> pack = {"pack", "-o", dir + "/image.vlm"};
    pack.insert(pack.end(), c.pack.begin(), c.pack.end());
    ToolRun packed = RunTool(pack);
    // A failed ASSERT leaves the test function, so the cases after it do not run; the trace above
    // tells which case stopped it.
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    ToolRun decoded =
        RunTool({"decode", dir + "/image.vlm", "--all", "--raw", "yuv", "-o", dir + "/out.yuv"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    std::vector<std::string> outputs;
    // The reference holds the frames of a stream back to back in one file while the tool writes
    // one file per frame, so the outputs are gathered in frame order and joined. A frame that was
    // not written reads as no bytes and makes the joined data too short to match.
    for (int k = 0; k < c.frames; ++k) {
      outputs.push_back(Numbered(dir + "/out", k, ".yuv"));
    }
    std::vector<uint8_t> ref = ReadBytes(StreamPath(c.reference));
    // ReadBytes returns an empty vector for a file it cannot open. Without this check, an absent
    // reference would equal absent outputs and the case would pass.
    ASSERT_FALSE(ref.empty());
    EXPECT_TRUE(Concat(outputs) == ref);
  }
}

// The alpha stream is an ordinary 4:2:0 stream of which only the luma plane matters: sample i of
// that plane must turn up as the fourth byte of PNG pixel i, unscaled.
TEST(PackRoundTrip, AlphaChannelIsTheAlphaStreamsLuma) {
  std::string dir = ScratchDir();
  ToolRun packed =
      RunTool({"pack", "-o", dir + "/a.vlm", "--size", "128x96", "--animated", "--frame",
               StreamPath("acolour/000.hevc:3"), "--frame", StreamPath("acolour/001.hevc:4"),
               "--alpha", StreamPath("ashape/000.hevc"), "--alpha", StreamPath("ashape/001.hevc")});
  ASSERT_EQ(packed.exit_code, 0) << packed.err;
  ToolRun decoded = RunTool({"decode", dir + "/a.vlm", "--all", "-o", dir + "/a.png"});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  // The delay of frame 1 comes from the ":4" suffix on the second `--frame` argument.
  EXPECT_NE(decoded.out.find("frame 1, delay 4"), std::string::npos) << decoded.out;
  std::vector<uint8_t> shape = ReadBytes(StreamPath("ashape.yuv"));
  const size_t luma = 128 * 96;
  // A 4:2:0 picture takes one and a half times its luma: 12288 samples make 18432 bytes, and the
  // two frames 36864. The index computed below relies on this exact layout.
  ASSERT_EQ(shape.size(), 2 * luma * 3 / 2);
  for (int k = 0; k < 2; ++k) {
    PngPixels png;
    std::string why;
    ASSERT_TRUE(ReadPng(Numbered(dir + "/a", k, ".png"), &png, &why)) << why;
    ASSERT_EQ(png.channels, 4);
    ASSERT_EQ(png.pixels.size(), luma * 4);
    size_t mismatches = 0;
    size_t transparent = 0;
    for (size_t i = 0; i < luma; ++i) {
      // Frame k starts at k * 18432, and i stays below 12288, so the chroma bytes that follow the
      // luma are skipped.
      uint8_t want = shape[static_cast<size_t>(k) * luma * 3 / 2 + i];
      // The comparison adds 0 or 1, so a broken frame gives one failure with a count instead of
      // thousands of failures.
      mismatches += png.pixels[4 * i + 3] != want;
      transparent += want == 0;
    }
    EXPECT_EQ(mismatches, 0u) << "frame " << k;
    // More than 3072 of the 12288 samples must be zero. With a fully opaque shape, a decoder that
    // ignored the alpha stream and filled in 255 would pass the comparison above.
    EXPECT_GT(transparent, luma / 4) << "the shape must leave parts transparent";
  }
}

// With `--rgb-planes` no colour conversion may take place: the three decoded planes, in stream
// order, must be the red, green and blue channels of the PNG byte for byte.
TEST(PackRoundTrip, RgbPlanesAreCopiedAsColourChannels) {
  std::string dir = ScratchDir();
  ToolRun packed = RunTool({"pack", "-o", dir + "/rgb.vlm", "--size", "96x64", "--chroma444",
                            "--rgb-planes", "--frame", StreamPath("rgb.hevc")});
  ASSERT_EQ(packed.exit_code, 0) << packed.err;
  // Without `--all` the output goes to the very name given, so no frame number is expected in it
  // below.
  ToolRun decoded = RunTool({"decode", dir + "/rgb.vlm", "-o", dir + "/rgb.png"});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  PngPixels png;
  std::string why;
  ASSERT_TRUE(ReadPng(dir + "/rgb.png", &png, &why)) << why;
  std::vector<uint8_t> planes = ReadBytes(StreamPath("rgb.yuv"));
  const size_t n = 96 * 64;
  // In 4:4:4 the planes are of equal size, here 6144 samples each, which makes 18432 bytes in all.
  ASSERT_EQ(planes.size(), 3 * n);
  std::vector<uint8_t> want;
  for (size_t i = 0; i < n; ++i) {
    // Interleaves the planes: pixel 0 takes bytes 0, 6144 and 12288 of the file, pixel 1 takes
    // bytes 1, 6145 and 12289.
    want.insert(want.end(), {planes[i], planes[n + i], planes[2 * n + i]});
  }
  EXPECT_TRUE(png.pixels == want);
}

// Reads the packed file with the library in this process, so the values are checked as an
// application would get them and not as the tool prints them.
TEST(PackRoundTrip, InfoRecordsColoursAndFlagsReachTheLibrary) {
  std::string dir = ScratchDir();
  WriteBytes(dir + "/a.txt", {'f', 'i', 'r', 's', 't'});
  WriteBytes(dir + "/b.bin", {0, 1, 2, 0xFF});
  // The two `--info` tags are written in different bases, 0x0101 in hexadecimal and 513 in
  // decimal, and both must come back as the same numbers through the library.
  ToolRun packed =
      RunTool({"pack", "-o", dir + "/i.vlm", "--size", "128x96", "--animated", "--full-range",
               "--colors", "1,2,3;40,50,60;255,0,7", "--frame", StreamPath("anim/000.hevc:11"),
               "--frame", StreamPath("anim/001.hevc:22"), "--info", "0x0101:" + dir + "/a.txt",
               "--info", "513:" + dir + "/b.bin@1"});
  ASSERT_EQ(packed.exit_code, 0) << packed.err;
  std::vector<uint8_t> file = ReadBytes(dir + "/i.vlm");
  auto size = static_cast<int32_t>(file.size());
  HeaderInfo header{};
  ASSERT_EQ(vellumParseHeader(file.data(), size, &header), VELLUM_OK);
  EXPECT_EQ(header.width, 128);
  EXPECT_EQ(header.height, 96);
  EXPECT_EQ(header.imageType, 3);
  EXPECT_EQ(header.frameCount, 2);
  EXPECT_EQ(header.colorCount, 3);
  void* decoder = vellumDecCreate(file.data(), size);
  ASSERT_NE(decoder, nullptr);
  struct Info {
    uint32_t tag;
    std::vector<uint8_t> body;
  };
  // The second body holds 0 and 0xFF bytes, so a record that was handled as text or cut at a zero
  // byte would not compare equal.
  for (const Info& info : {Info{0x0101, {'f', 'i', 'r', 's', 't'}}, Info{513, {0, 1, 2, 0xFF}}}) {
    uint8_t* data = nullptr;
    int32_t length = 0;
    ASSERT_EQ(vellumGetAdditionalInfo(decoder, file.data(), size, info.tag, &data, &length),
              VELLUM_OK);
    EXPECT_EQ(std::vector<uint8_t>(data, data + length), info.body);
  }
  ColorMap* map = nullptr;
  ASSERT_EQ(vellumGetColorMap(decoder, file.data(), size, &map), VELLUM_OK);
  ASSERT_NE(map, nullptr);
  // Fatal on purpose: the next check reads 9 bytes, three for each of three colours, and a smaller
  // map would not hold them.
  ASSERT_EQ(map->colorCount, 3);
  EXPECT_EQ(std::vector<uint8_t>(map->colors, map->colors + 9),
            (std::vector<uint8_t>{1, 2, 3, 40, 50, 60, 255, 0, 7}));
  for (int32_t k : {0, 1}) {
    int32_t delay = 0;
    EXPECT_EQ(vellumGetDelayTime(decoder, file.data(), size, k, &delay), VELLUM_OK);
    EXPECT_EQ(delay, k == 0 ? 11 : 22);
    EXPECT_EQ(vellumCanDecode(decoder, file.data(), size, k), VELLUM_OK);
  }
  vellumDecDestroy(decoder);
  // vellumParseHeader leaves out flag bit 9: the header's flags sit at byte 8.
  EXPECT_EQ(file[9] & 0x02, 0x02);
}

TEST(PackRefusal, RefusesWhatTheDecoderWouldRejectAndWritesNothing) {
  auto s = StreamPath;
  struct Case {
    const char* name;
    std::vector<std::string> pack;
    // Left empty when the complaint is about the command as a whole; the message must then begin
    // with the output path instead.
    std::string file;    // the file the message names
    const char* reason;  // in the message
  };
  // Most reasons quote numbers that follow from the arguments. The still's pictures are 202x152,
  // which suits an image of 201x151 because 4:2:0 rounds odd sizes up to even ones; 200 is even
  // already, so 200x152 does not fit. Sixteen stills are one more than the limit of 15.
  const Case cases[] = {
      {"size mismatch",
       {"--size", "200x152", "--frame", s("still.hevc")},
       s("still.hevc"),
       "pictures are 202x152, --size 200x152 needs 200x152"},
      {"4:2:0 stream declared 4:4:4",
       {"--size", "202x152", "--chroma444", "--frame", s("still.hevc")},
       s("still.hevc"),
       "pictures are 4:2:0, the image is 4:4:4"},
      {"P picture first",
       {"--size", "128x96", "--animated", "--frame", s("anim/001.hevc"), "--frame",
        s("anim/002.hevc")},
       s("anim/001.hevc"),
       "lacks its parameter sets"},
      {"P picture with an alpha plane",
       {"--size", "128x96", "--animated", "--frame", s("anim/000.hevc"), "--frame",
        s("anim/001.hevc"), "--alpha", s("ashape/000.hevc"), "--alpha", s("ashape/001.hevc")},
       s("anim/001.hevc"),
       "as colour and alpha pictures take turns in one decoder"},
      {"whole multi-picture stream as one frame",
       {"--size", "128x96", "--frame", s("anim.hevc")},
       s("anim.hevc"),
       "holds 5 pictures"},
      {"B-frames",
       {"--size", "128x96", "--animated", "--frame", s("bframes/000.hevc")},
       s("bframes/000.hevc"),
       "reorders pictures"},
      {"alpha count",
       {"--size", "128x96", "--frame", s("acolour/000.hevc"), "--frame", s("acolour/001.hevc"),
        "--alpha", s("ashape/000.hevc")},
       "",
       "1 --alpha for 2 --frame"},
      {"delay in a still",
       {"--size", "202x152", "--frame", s("still.hevc:5")},
       s("still.hevc"),
       "needs an animated image"},
      {"16 still frames",
       {"--size",  "202x152",       "--frame", s("still.hevc"), "--frame", s("still.hevc"),
        "--frame", s("still.hevc"), "--frame", s("still.hevc"), "--frame", s("still.hevc"),
        "--frame", s("still.hevc"), "--frame", s("still.hevc"), "--frame", s("still.hevc"),
        "--frame", s("still.hevc"), "--frame", s("still.hevc"), "--frame", s("still.hevc"),
        "--frame", s("still.hevc"), "--frame", s("still.hevc"), "--frame", s("still.hevc"),
        "--frame", s("still.hevc"), "--frame", s("still.hevc")},
       "",
       "a still image needs 1 to 15 frames"},
      {"colour planes in 4:2:0",
       {"--size", "202x152", "--rgb-planes", "--frame", s("still.hevc")},
       "",
       "need 4:4:4 pictures"},
      {"missing stream",
       {"--size", "202x152", "--frame", s("nothing.hevc")},
       s("nothing.hevc"),
       "cannot open the file: No such file or directory"},
      {"not a stream",
       {"--size", "202x152", "--frame", s("still.yuv")},
       s("still.yuv"),
       "not packed as frame 0 colour: the stream does not begin with an Annex-B start code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = ScratchDir() + "/refused.vlm";
    std::vector<std::string> args = {"pack", "-o", out};
    args.insert(args.end(), c.pack.begin(), c.pack.end());
    ToolRun run = RunTool(args);
    // A crash gives -1 and a sanitizer report gives kSanitizerExit, so exactly 1 means that the
    // tool itself turned the input down.
    EXPECT_EQ(run.exit_code, 1);
    std::string named = c.file.empty() ? out : c.file;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the path and a colon.
    EXPECT_EQ(run.err.rfind(named + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // Exactly one newline means one message: a second complaint or a usage text after it fails the
    // case.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(FileExists(out));
  }
}

}  // namespace
}  // namespace vellum::tools::testing
