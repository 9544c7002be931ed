// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Failures of the tool: messages and exit statuses for missing, truncated
// and corrupted files and bad arguments, and a sweep of damaged samples
// that must never crash it.
#include <gtest/gtest.h>
#include <vellum/vellumDecoder.h>

#include <algorithm>
#include <functional>
#include <random>

#include "tool_runner.h"

namespace vellum::tools::testing {
namespace {

// The photo's header (first, at 6) made to claim another picture size.
void SetHeaderSize(std::vector<uint8_t>& file, uint32_t width, uint32_t height) {
  // Both fields are 24-bit and stored low byte first, the width at offsets 14 to 16 and the height
  // at 17 to 19, so each pass writes one byte of each. A width of 16000 (0x3E80) becomes 80 3E 00.
  // The file must hold at least 20 bytes, as nothing here checks its length.
  for (int i = 0; i < 3; ++i) {
    file[14 + i] = static_cast<uint8_t>(width >> (8 * i));
    file[17 + i] = static_cast<uint8_t>(height >> (8 * i));
  }
}

// Counts newline characters, so text after the last newline adds nothing: "a\nb" gives 1 and an
// empty string gives 0.
int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Table-driven: each case damages a copy of a sample, runs one command on it, and compares the
// exit status and the last line of standard error.
TEST(ToolErrors, FailuresPrintOneLineWithTheResultName) {
  std::vector<uint8_t> photo = ReadBytes(SamplePath("photo"));
  std::vector<uint8_t> animation = ReadBytes(SamplePath("animation"));
  // alpha.vlm has no info record: its first frame record is at 21, the
  // payload size at 24 and the payload from 28.
  std::vector<uint8_t> alpha = ReadBytes(SamplePath("alpha"));
  // The cases write to fixed offsets up to 20 and cut the photo in half. Above 1000 bytes those
  // writes stay in range, and the half still holds the whole 21-byte header, so that cut fails in
  // frame 0 and not in the header.
  ASSERT_GT(photo.size(), 1000u);
  // Guards the offsets given above: if the sample were made anew with another layout, the edits at
  // 24 and 28 would hit other fields and the cases would test something else.
  ASSERT_EQ(alpha[21], 0xE0);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* base;
    // Changes the bytes in place, and may shorten them. An empty body leaves the sample as it is,
    // for cases where only the arguments are at fault.
    std::function<void(std::vector<uint8_t>&)> damage;
    std::vector<std::string> command;  // FILE stands for the damaged file
    int exit_code;
    const char* message;  // after "FILE: "
  };
  // The numbers sit just past a limit. Setting byte 16 to 1 adds 65536 to the width of 320, giving
  // 65856, above 65535. The animation's 12 frames are numbered 0 to 11, so 12 is the first one
  // outside. Sides of 65528 pass the limit for a side but need 3 x 65528 x 65529 = 12881952936
  // bytes, so they reach the separate check of the buffer size.
  const Case cases[] = {
      {"20 bytes",
       &photo,
       [](auto& f) { f.resize(20); },
       {"info", "FILE"},
       7,
       "cannot read the image header: the data ends too early (ERR_SHORT_DATA)"},
      {"empty file",
       &photo,
       [](auto& f) { f.clear(); },
       {"decode", "FILE", "-o", "x.png"},
       7,
       "cannot read the image header: the data ends too early (ERR_SHORT_DATA)"},
      {"wrong magic",
       &photo,
       [](auto& f) { f[0] = 'X'; },
       {"info", "FILE"},
       3,
       "not a VELLUM file"},
      {"wrong sync byte",
       &photo,
       [](auto& f) { f[11] = 0; },
       {"decode", "FILE", "-o", "x.png"},
       3,
       "the data is malformed (ERR_CORRUPT)"},
      {"version 2",
       &photo,
       [](auto& f) { f[20] = 2; },
       {"info", "FILE"},
       4,
       "the image uses an unsupported feature (ERR_UNSUPPORTED)"},
      {"width above 65535",
       &photo,
       [](auto& f) { f[16] = 1; },
       {"info", "--json", "FILE"},
       2,
       "(ERR_INVALID)"},
      {"cut inside frame 0",
       &photo,
       [](auto& f) { f.resize(f.size() / 2); },
       {"decode", "FILE", "-o", "x.png"},
       7,
       "cannot decode frame 0: the data ends too early (ERR_SHORT_DATA)"},
      {"frame out of range",
       &animation,
       [](auto&) {},
       {"decode", "FILE", "--frame", "12", "-o", "x.png"},
       2,
       "frame 12 does not exist, the image has 12 frames"},
      {"still image with flagsLow 0",
       &photo,
       [](auto& f) { f[8] = 0; },
       {"decode", "FILE", "-o", "x.png"},
       2,
       "the image has no frame that can be requested: the request does not fit the image "
       "(ERR_INVALID)"},
      // Sizes the header allows but the codec's picture buffer does not.
      {"65535 x 1 header",
       &photo,
       [](auto& f) { SetHeaderSize(f, 65535, 1); },
       {"info", "FILE"},
       8,
       "the decoder could not be set up for a 65535x1 picture: each side may be at most 65528 "
       "(ERR_CODEC_SETUP)"},
      {"1 x 65535 header",
       &photo,
       [](auto& f) { SetHeaderSize(f, 1, 65535); },
       {"decode", "FILE", "-o", "x.png"},
       8,
       "the decoder could not be set up for a 1x65535 picture: each side may be at most 65528 "
       "(ERR_CODEC_SETUP)"},
      {"65535 x 65535 header",
       &photo,
       [](auto& f) { SetHeaderSize(f, 65535, 65535); },
       {"decode", "FILE", "-o", "x.png"},
       8,
       "for a 65535x65535 picture: each side may be at most 65528"},
      {"65528 x 65528 header",
       &photo,
       [](auto& f) { SetHeaderSize(f, 65528, 65528); },
       {"info", "FILE"},
       8,
       "for a 65528x65528 picture: its buffer of 3 x 65528 x 65529 bytes is above 2147483647 "
       "(ERR_CODEC_SETUP)"},
      {"output above 1 GiB",
       &photo,
       [](auto&) {},
       {"decode", "FILE", "--size", "65535x65535", "-o", "x.png"},
       1,
       "a 65535x65535 output needs 12884508675 bytes, above this tool's limit of 1073741824"},
      {"payload size 0",
       &alpha,
       [](auto& f) { f[24] = f[25] = f[26] = f[27] = 0; },
       {"decode", "FILE", "-o", "x.png"},
       3,
       "cannot decode frame 0: the data is malformed"},
      {"payload garbage",
       &alpha,
       [](auto& f) { std::fill(f.begin() + 28, f.begin() + 40, uint8_t{0x55}); },
       {"decode", "FILE", "-o", "x.png"},
       5,
       "(ERR_DECODE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = ScratchDir();
    std::string path = dir + "/damaged.vlm";
    // A copy, because several cases share one base and the damage of one must not reach the next.
    std::vector<uint8_t> bytes = *c.base;
    c.damage(bytes);
    WriteBytes(path, bytes);
    std::vector<std::string> args;
    for (const std::string& a : c.command) {
      // Only arguments equal to a placeholder are replaced: FILE by the damaged file's path and
      // x.png by a path in the scratch directory. Options and numbers pass through unchanged.
      args.push_back(a == "FILE" ? path : a == "x.png" ? dir + "/x.png" : a);
    }
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    // The search starts at size - 2 to step over the final newline: in "a\nb\n" it finds the
    // newline at 1 and the last line is "b\n". With a single line nothing is found, and npos + 1
    // wraps to 0, which takes the whole text. Empty output also ends at 0 and fails the next
    // check.
    std::string last_line = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
    // rfind with position 0 can match only at the start, so this tests for a prefix. Only the last
    // line is held to it, since the library may print a line of its own before the tool's message.
    EXPECT_EQ(last_line.rfind(path + ": ", 0), 0u) << run.err;
    EXPECT_NE(last_line.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("frame 0:"), std::string::npos) << "nothing may be reported written";
  }
}

TEST(ToolErrors, ClaimedPictureSizeCostsNoMemoryBeforeTheDecode) {
  // The photo's header made to claim 16000 x 16000 pixels over its 320 x 240
  // picture: the decode is refused, and the 768,000,000-byte RGB output the
  // claim sizes must not have been filled before that.
  std::vector<uint8_t> file = ReadBytes(SamplePath("photo"));
  // Shows that offset 14 really holds the width, low byte first: 0x40 | 0x01 << 8 is 320. Without
  // this a changed sample could make the claim below land in other fields.
  ASSERT_EQ(file[14] | file[15] << 8 | file[16] << 16, 320);
  SetHeaderSize(file, 16000, 16000);
  std::string dir = ScratchDir();
  WriteBytes(dir + "/claim.vlm", file);
  ToolRun run = RunTool({"decode", dir + "/claim.vlm", "-o", dir + "/x.png"});
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_NE(run.err.find("cannot decode frame 0: its picture is missing, smaller than the "
                         "header's 16000x16000 or too large to scale (above 32768 in a side): "
                         "the request does not fit the image (ERR_INVALID)"),
            std::string::npos)
      << run.err;
#if !defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator touches large blocks itself.
  EXPECT_LT(run.max_rss_kb, 768000000 / 2 / 1024) << "peak memory of the tool, KiB";
#endif
}

// Standard error is compared whole here, so an extra line or a changed word fails the test. The
// reasons are the system's own error texts, in English.
TEST(ToolErrors, MissingAndUnwritableFiles) {
  std::string dir = ScratchDir();
  ToolRun missing = RunTool({"info", dir + "/none.vlm"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, dir + "/none.vlm: cannot open the file: No such file or directory\n");
  // A directory can be opened for reading on Linux and fails only at the first read, which is why
  // the message says "read" where the missing file's says "open".
  ToolRun directory = RunTool({"info", dir});
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_EQ(directory.err, dir + ": cannot read the file: Is a directory\n");
  // The input is good, so the message must name the output path. The directories above it do not
  // exist, and the tool is expected to fail rather than create them.
  ToolRun unwritable = RunTool({"decode", SamplePath("photo"), "-o", dir + "/no/such/dir.png"});
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_EQ(unwritable.err,
            dir + "/no/such/dir.png: cannot create the file: No such file or directory\n");
}

TEST(ToolErrors, UsageErrorsPrintOneLineAndAHint) {
  struct Case {
    std::vector<std::string> args;
    const char* hint;
  };
  // With no command, or an unknown one, the hint can only name the general help. Once the command
  // is known, the hint names that command's own help.
  const Case cases[] = {
      {{}, "vellum --help"},
      {{"frobnicate"}, "vellum --help"},
      {{"info"}, "vellum info --help"},
      {{"decode", SamplePath("photo")}, "vellum decode --help"},
      {{"decode", SamplePath("photo"), "-o", "x.png", "--size", "0x0"}, "vellum decode --help"},
      {{"decode", SamplePath("photo"), "-o", "x.png", "--all", "--frame", "1"},
       "vellum decode --help"},
      {{"decode", SamplePath("photo"), "-o", "x.jpg"}, "vellum decode --help"},
      {{"pack", "-o", "x.vlm", "--frame", "f.hevc"}, "vellum pack --help"},
      {{"pack", "-o", "x.vlm", "--size", "8x8", "--frame", "f.hevc:abc"}, "vellum pack --help"},
      {{"encode", "x.png"}, "vellum encode --help"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exit_code, 64);
    // The line starts with the tool's name, not a file's, because the fault lies in the command
    // line.
    EXPECT_EQ(run.err.rfind("vellum: ", 0), 0u) << run.err;
    size_t eol = run.err.find('\n');
    // Must stop the test here: with npos, eol + 1 would wrap to 0 and the next check would compare
    // the whole text.
    ASSERT_NE(eol, std::string::npos) << run.err;
    // Everything after the first line must equal the hint, so a third line fails too. For "info"
    // alone it is "(see 'vellum info --help')".
    EXPECT_EQ(run.err.substr(eol + 1), std::string("(see '") + c.hint + "')\n");
    EXPECT_TRUE(run.out.empty());
  }
  ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("usage: vellum <command>", 0), 0u);
  for (const char* command : {"info", "decode", "pack", "encode"}) {
    ToolRun one = RunTool({command, "--help"});
    EXPECT_EQ(one.exit_code, 0);
    EXPECT_EQ(one.out.rfind(std::string("usage:\n  vellum ") + command + " ", 0), 0u) << one.out;
    // Compares two truths: "vellum pack" is missing exactly when the command is not pack. A
    // command's help must therefore not show the usage of pack.
    EXPECT_EQ(one.out.find("vellum pack", 0) == std::string::npos, std::string(command) != "pack");
  }
  ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // The interface version is pinned, so this number has to change together with the one the tool
  // reports. The two libraries are matched by name only, and their versions may vary.
  EXPECT_NE(version.out.find("decoder interface version 40"), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("built with libavcodec "), std::string::npos) << version.out;
  EXPECT_NE(version.out.find(" and libyuv "), std::string::npos) << version.out;
}

TEST(ToolErrors, StandardOutputCarriesOnlyTheData) {
  // decode -o - writes the PNG alone to standard output; the report line
  // goes to standard error.
  std::string dir = ScratchDir();
  ToolRun file = RunTool({"decode", SamplePath("alpha"), "-o", dir + "/a.png"});
  ASSERT_EQ(file.exit_code, 0) << file.err;
  ToolRun piped = RunTool({"decode", "-", "-o", "-"}, SamplePath("alpha"));
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  std::vector<uint8_t> png(piped.out.begin(), piped.out.end());
  // Equality of all bytes proves that nothing else went to standard output, as even one report
  // line would make the two differ. It relies on the same picture giving the same PNG in both
  // runs.
  EXPECT_EQ(png, ReadBytes(dir + "/a.png"));
  EXPECT_NE(piped.err.find("-> -"), std::string::npos) << piped.err;
  // The library's own "decode error" line, printed on standard output, goes
  // to standard error too: a header that claims another width than the
  // pictures have makes the library refuse the picture and print it, and
  // standard output stays empty.
  std::vector<uint8_t> broken = ReadBytes(SamplePath("photo"));
  broken[14] = 100;  // width 320 -> 100 (24-bit field at offset 14)
  // Both bytes are needed: 320 is 0x0140, so changing only the low byte to 100 would give 0x0164,
  // which is 356.
  broken[15] = 0;
  WriteBytes(dir + "/broken.vlm", broken);
  ToolRun failed = RunTool({"decode", dir + "/broken.vlm", "-o", "-", "--raw", "rgb24"});
  EXPECT_NE(failed.exit_code, 0);
  EXPECT_TRUE(failed.out.empty()) << failed.out;
  EXPECT_NE(failed.err.find("decode error\n"), std::string::npos) << failed.err;
}

TEST(ToolErrors, PartlyReceivedFileIsReportedNotFailed) {
  std::vector<uint8_t> animation = ReadBytes(SamplePath("animation"));
  auto size = static_cast<int32_t>(animation.size());
  // Cut in the middle of frame 5: frames 0 to 4 stay complete, as the
  // library's own vellumCanDecode says.
  void* decoder = vellumDecCreate(animation.data(), size);
  ASSERT_NE(decoder, nullptr);
  int32_t cut = 0;
  // Shortens the data byte by byte until frame 5 no longer decodes. The first failing length is
  // one byte short of what the frame needs, and 20 less moves the cut further into it: if 5000
  // bytes were needed, 4999 fails and the cut is 4979. If no length failed, cut would stay 0 and
  // the check of frame 4 below would stop the test.
  for (int32_t n = size; n > 0; --n) {
    if (vellumCanDecode(decoder, animation.data(), n, 5) != VELLUM_OK) {
      cut = n - 20;
      break;
    }
  }
  // These two checks prove the cut lies within frame 5. If that frame were so short that 20 bytes
  // reached back into frame 4, the first would fail.
  ASSERT_EQ(vellumCanDecode(decoder, animation.data(), cut, 4), VELLUM_OK);
  ASSERT_EQ(vellumCanDecode(decoder, animation.data(), cut, 5), VELLUM_ERR_SHORT_DATA);
  vellumDecDestroy(decoder);
  animation.resize(static_cast<size_t>(cut));
  std::string dir = ScratchDir();
  WriteBytes(dir + "/part.vlm", animation);
  ToolRun info = RunTool({"info", dir + "/part.vlm"});
  // A partly received file is a normal state for info: it succeeds and counts 5 complete frames,
  // which are 0 to 4.
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_NE(info.out.find("frames:        12, 5 complete (the file is partly received)"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("segments:      truncated"), std::string::npos) << info.out;
  ToolRun early = RunTool({"decode", dir + "/part.vlm", "--frame", "4", "-o", dir + "/4.png"});
  EXPECT_EQ(early.exit_code, 0) << early.err;
  // Decoding all frames fails at the first incomplete one with the status for short data, yet the
  // pictures already written stay. Hence f-004.png exists and f-005.png does not.
  ToolRun late = RunTool({"decode", dir + "/part.vlm", "--all", "-o", dir + "/f.png"});
  EXPECT_EQ(late.exit_code, 7);
  EXPECT_NE(late.err.find("cannot decode frame 5: the data ends too early (ERR_SHORT_DATA)"),
            std::string::npos)
      << late.err;
  EXPECT_TRUE(FileExists(dir + "/f-004.png"));
  EXPECT_FALSE(FileExists(dir + "/f-005.png"));
}

// Cuts and byte changes across a sample; info and decode must end with one
// of their statuses, never a signal or a sanitizer report.
class DamagedSample : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedSample, NeverCrashesTheTool) {
  std::vector<uint8_t> file = ReadBytes(SamplePath(GetParam()));
  ASSERT_FALSE(file.empty());
  std::vector<std::vector<uint8_t>> variants;
  // Several of these lengths lie at borders: 5 and 6 at the end of the six-byte magic, 21 at the
  // end of the photo's header, 28 at the start of alpha's first payload. Lengths not below the
  // file's size are skipped, as they would cut nothing.
  for (size_t n : {size_t{0}, size_t{5}, size_t{6}, size_t{8}, size_t{13}, size_t{21}, size_t{22},
                   size_t{26}, size_t{28}, size_t{30}, size_t{40}}) {
    if (n < file.size()) {
      variants.emplace_back(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
  // Cuts at each eighth of the file but the last, which would be the whole file. Multiplying
  // before dividing keeps small files from rounding to 0: 1000 bytes give 125, 250 and so on to
  // 875.
  for (int i = 1; i < 8; ++i) {
    variants.emplace_back(file.begin(),
                          file.begin() + static_cast<std::ptrdiff_t>(file.size() * i / 8));
  }
  // The standard fixes this generator's sequence, and a plain remainder is used because the
  // results of the library's distributions may differ between implementations. An added or removed
  // call changes all damage after it.
  std::mt19937 random(1234);  // fixed seed: the same damage every run
  for (int i = 0; i < 24; ++i) {
    std::vector<uint8_t> v = file;
    // The first 60 bytes hold the header and the first record's fields.
    size_t at = i < 12 ? random() % std::min<size_t>(60, v.size()) : random() % v.size();
    // One byte changes in each variant. The new value can equal the old one, or hit a place that
    // does no harm, so success has to be an accepted result.
    v[at] = static_cast<uint8_t>(random());
    variants.push_back(std::move(v));
  }
  // 64, the status of usage errors, is left out on purpose: the arguments are well formed here and
  // only the file is damaged.
  const int kStatuses[] = {0, 1, 2, 3, 4, 5, 7, 8};
  std::string dir = ScratchDir();
  for (size_t i = 0; i < variants.size(); ++i) {
    std::string path = dir + "/v" + std::to_string(i) + ".vlm";
    WriteBytes(path, variants[i]);
    // Covers both forms of info, the decoding of all frames, and raw output scaled to odd sides,
    // which cannot be halved evenly. The first list spells out its type because the loop could not
    // deduce one from bare braces.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", path},
          {"info", "--json", path},
          {"decode", path, "--all", "-o", dir + "/o.png"},
          {"decode", path, "--raw", "yuv", "--size", "33x17", "-o", dir + "/o.yuv"}}) {
      ToolRun run = RunTool(args);
      SCOPED_TRACE(args[0] + " of variant " + std::to_string(i));
      EXPECT_EQ(run.signal, 0) << run.err;
      EXPECT_NE(std::find(std::begin(kStatuses), std::end(kStatuses), run.exit_code),
                std::end(kStatuses))
          << "status " << run.exit_code << ": " << run.err;
      // Any failure must explain itself: at least one complete line, the last of which starts with
      // the input's path, as in the cases of the first test.
      if (run.exit_code != 0) {
        EXPECT_GE(Lines(run.err), 1);
        std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
        EXPECT_EQ(last.rfind(path + ": ", 0), 0u) << run.err;
      }
    }
  }
}

// The values are sample names passed to SamplePath, and the whole sweep runs once for each.
// Another sample joins by adding its name.
INSTANTIATE_TEST_SUITE_P(Samples, DamagedSample, ::testing::Values("photo", "alpha", "animation"));

}  // namespace
}  // namespace vellum::tools::testing
