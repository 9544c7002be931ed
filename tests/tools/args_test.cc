// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the command-line parser: accepted forms and every usage error.
#include <gtest/gtest.h>
#include <vellum/vellumDecoder.h>

#include <cstdio>
#include <functional>

#include "cli/args.h"

namespace vellum::tools {
namespace {

// Takes argv by value because it puts a program name in front, as main would receive it; the
// tables list only what follows. An empty list therefore reaches ParseArgs with argc 1.
bool Parse(std::vector<const char*> argv, Args* args, std::string* why) {
  argv.insert(argv.begin(), "vellum");
  return ParseArgs(static_cast<int>(argv.size()), argv.data(), args, why);
}

TEST(ParseArgs, AcceptsEveryCommandForm) {
  // A stream whose name holds a colon without digits after it: taken as a
  // name because the file exists.
  const std::string colon_file = ::testing::TempDir() + "c:d.hevc";
  // Only the file's existence matters, so it is left empty. It must be there before the loop below
  // parses the pack case that names it.
  std::fclose(std::fopen(colon_file.c_str(), "wb"));
  struct Case {
    std::vector<const char*> argv;
    // A std::function rather than a plain function pointer, because the pack case's lambda
    // captures colon_file.
    std::function<void(const Args&)> check;
  };
  // The rows hold bare pointers. The one from colon_file.c_str() stays valid because colon_file
  // outlives the table and is not changed after this point.
  const Case cases[] = {
      {{"info", "a.vlm"},
       [](const Args& a) {
         EXPECT_EQ(a.command, Command::kInfo);
         // Comparing the whole list also shows that nothing else on the line was taken for a file.
         EXPECT_EQ(a.info.files, std::vector<std::string>{"a.vlm"});
         EXPECT_FALSE(a.info.json);
       }},
      {{"info", "--json", "a.vlm"}, [](const Args& a) { EXPECT_TRUE(a.info.json); }},
      {{"info", "a.vlm", "b.vlm"},
       [](const Args& a) {
         // The extra parentheses keep the comma inside the braces from splitting the macro's
         // arguments; the one-element list above needs none.
         EXPECT_EQ(a.info.files, (std::vector<std::string>{"a.vlm", "b.vlm"}));
       }},
      {{"decode", "a.vlm", "-o", "-"}, [](const Args& a) { EXPECT_EQ(a.decode.output, "-"); }},
      {{"decode", "a.vlm", "-o", "x.RGB", "--raw", "rgb24"},
       [](const Args& a) { EXPECT_EQ(a.decode.output, "x.RGB"); }},
      {{"decode", "a.vlm", "b.vlm", "-o", "out/", "-j", "3", "--max-input", "99"},
       [](const Args& a) {
         EXPECT_EQ(a.decode.files, (std::vector<std::string>{"a.vlm", "b.vlm"}));
         EXPECT_EQ(a.decode.jobs, 3u);
         // Given in bytes. The next case checks the default without the option, 1 << 30.
         EXPECT_EQ(a.decode.max_input, 99u);
       }},
      {{"info", "a.vlm"},
       [](const Args& a) { EXPECT_EQ(a.info.max_input, size_t{1} << 30); }},
      {{"decode", "a.vlm", "--help"},
       [](const Args& a) {
         // The line has no -o, which decode otherwise insists on, so --help has to win over that
         // check. The command becomes kHelp and the word decode moves to help_command.
         EXPECT_EQ(a.command, Command::kHelp);
         EXPECT_EQ(a.help_command, "decode");
       }},
      {{"help", "encode"}, [](const Args& a) { EXPECT_EQ(a.help_command, "encode"); }},
      {{"encode", "a.png", "b.png", "-o", "-", "-q", "30", "--delay", "7", "--lossless-alpha"},
       [](const Args& a) {
         EXPECT_EQ(a.command, Command::kEncode);
         EXPECT_EQ(a.encode.inputs, (std::vector<std::string>{"a.png", "b.png"}));
         EXPECT_EQ(a.encode.output, "-");
         EXPECT_EQ(a.encode.quality, 30);
         EXPECT_EQ(a.encode.delay, 7);
         EXPECT_TRUE(a.encode.lossless_alpha);
       }},
      {{"decode", "a.vlm", "-o", "x.png"},
       [](const Args& a) {
         EXPECT_EQ(a.command, Command::kDecode);
         EXPECT_EQ(a.decode.output, "x.png");
         // From here on the checks cover defaults: nothing on the line sets the frame, the size or
         // a raw format.
         EXPECT_EQ(a.decode.frame, 0);
         EXPECT_FALSE(a.decode.all);
         EXPECT_FALSE(a.decode.size.has_value());
         EXPECT_FALSE(a.decode.raw_format.has_value());
       }},
      {{"decode", "--frame=7", "--size", "33x1", "a.vlm", "--output=x.png", "--premultiplied"},
       [](const Args& a) {
         // The file stands between options, and values come both as --frame=7 and as --size 33x1;
         // neither the order nor the form may change the result.
         EXPECT_EQ(a.decode.files, std::vector<std::string>{"a.vlm"});
         EXPECT_EQ(a.decode.frame, 7);
         // ASSERT leaves the lambda before an empty optional is dereferenced below. It does not
         // end the test, as the loop goes on with the next case.
         ASSERT_TRUE(a.decode.size.has_value());
         EXPECT_EQ(a.decode.size->width, 33u);
         EXPECT_EQ(a.decode.size->height, 1u);
         EXPECT_TRUE(a.decode.premultiplied);
       }},
      {{"decode", "a.vlm", "-o", "x.yuv", "--all", "--raw", "yuv"},
       [](const Args& a) {
         EXPECT_TRUE(a.decode.all);
         // Compares an optional with a plain value, so an unset raw_format fails here too.
         EXPECT_EQ(a.decode.raw_format, VELLUM_OUT_YUV_PLANAR);
       }},
      {{"decode", "a.vlm", "-o", "x", "--raw", "rgba-premultiplied"},
       [](const Args& a) { EXPECT_EQ(a.decode.raw_format, VELLUM_OUT_RGBA_PREMULTIPLIED); }},
      {{"decode", "a.vlm", "-o", "x", "--fit=128"},
       [](const Args& a) {
         // --fit is kept apart from --size: the box is stored as one number and size stays unset.
         EXPECT_EQ(a.decode.fit, 128u);
         EXPECT_FALSE(a.decode.size.has_value());
       }},
      {{"pack",
        "-o",
        "o.vlm",
        "--size",
        "65535x65535",
        "--frame",
        "dir:x/f.hevc:40",
        "--frame",
        "b.hevc",
        "--frame",
        colon_file.c_str(),
        "--animated",
        "--colors",
        "0,1,2;255,255,255",
        "--info",
        "0x1F0:note.txt@1",
        "--info",
        "300:a@b.txt",
        "--chroma444",
        "--full-range",
        "--rgb-planes"},
       [&colon_file](const Args& a) {
         const PackArgs& p = a.pack;
         EXPECT_EQ(a.command, Command::kPack);
         // 65535 is the largest side accepted; the rejection table has 65536x5 as the first value
         // beyond it.
         EXPECT_EQ(p.size.width, 65535u);
         ASSERT_EQ(p.frames.size(), 3u);
         // Only the last colon splits off a delay: dir:x/f.hevc:40 gives the name dir:x/f.hevc and
         // delay 40.
         EXPECT_EQ(p.frames[0].stream, "dir:x/f.hevc");
         EXPECT_EQ(p.frames[0].delay, 40);
         EXPECT_TRUE(p.frames[0].has_delay);
         EXPECT_EQ(p.frames[1].stream, "b.hevc");
         // has_delay tells a frame without a delay from one given a delay of 0.
         EXPECT_FALSE(p.frames[1].has_delay);
         // Had no such file existed, the text after the colon would be refused as a delay, as
         // f.hevc:abc is in the rejection table.
         EXPECT_EQ(p.frames[2].stream, colon_file);
         EXPECT_TRUE(p.animated && p.chroma444 && p.full_range && p.rgb_planes);
         ASSERT_EQ(p.colors.size(), 2u);
         // Semicolons separate entries and commas the three components, so the text yields two
         // colours in the order written.
         EXPECT_EQ(p.colors[0], (std::array<uint8_t, 3>{0, 1, 2}));
         EXPECT_EQ(p.colors[1], (std::array<uint8_t, 3>{255, 255, 255}));
         ASSERT_EQ(p.infos.size(), 2u);
         // A tag may be hexadecimal with 0x, as here, or decimal, as the 300 below.
         EXPECT_EQ(p.infos[0].tag, 0x1F0);
         EXPECT_EQ(p.infos[0].file, "note.txt");
         // The number after @ is cut from the file name and stored here: note.txt@1 gives note.txt
         // and 1.
         EXPECT_EQ(p.infos[0].after_frame, 1);
         EXPECT_EQ(p.infos[1].tag, 300);
         // What follows this @ is not a number, so it stays in the name and after_frame keeps -1,
         // the value for no position given.
         EXPECT_EQ(p.infos[1].file, "a@b.txt");
         EXPECT_EQ(p.infos[1].after_frame, -1);
       }},
      {{"pack", "-o", "o.vlm", "--size", "8x8", "--frame", "f", "--alpha", "a"},
       [](const Args& a) { EXPECT_EQ(a.pack.alpha, std::vector<std::string>{"a"}); }},
      {{"--help"}, [](const Args& a) { EXPECT_EQ(a.command, Command::kHelp); }},
      {{"--version"}, [](const Args& a) { EXPECT_EQ(a.command, Command::kVersion); }},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a default that a check looks for cannot be a value left by an
    // earlier row.
    Args args;
    std::string why;
    // A failed parse ends the whole test here, before check reads a half-filled Args. Printing
    // argv[0] needs a non-empty row, which holds for all rows above.
    ASSERT_TRUE(Parse(c.argv, &args, &why)) << c.argv[0] << ": " << why;
    c.check(args);
  }
}

TEST(ParseArgs, RejectsUsageErrorsWithAReason) {
  struct Case {
    std::vector<const char*> argv;
    // Part of the expected message, not all of it: rows may name just the words that tell one
    // error from another.
    const char* reason;
  };
  // Many rows sit one step past a limit: side 65536, delay 65536, tag 0x10000, quality 101, colour
  // 256. The size 0x5 reads as width 0 and height 5, so it is refused as a size and is not a
  // hexadecimal number.
  const Case cases[] = {
      {{}, "missing command"},
      {{"show", "a.vlm"}, "unknown command show"},
      {{"info"}, "missing input FILE"},
      {{"info", "--jsn", "a"}, "unknown option --jsn"},
      {{"info", "--json=1", "a"}, "--json takes no value"},
      {{"decode", "a.vlm"}, "decode needs -o OUT"},
      {{"decode", "a.vlm", "-o"}, "-o needs a value"},
      {{"decode", "a.vlm", "-o", "x", "--frame", "-1"}, "--frame: \"-1\" is not a frame number"},
      {{"decode", "a.vlm", "-o", "x", "--frame", "65535"}, "is not a frame number"},
      {{"decode", "a.vlm", "-o", "x", "--frame", "1", "--all"}, "exclude each other"},
      {{"decode", "a.vlm", "-o", "x", "--size", "0x5"}, "--size: \"0x5\" is not WxH"},
      {{"decode", "a.vlm", "-o", "x", "--size", "65536x5"}, "is not WxH"},
      {{"decode", "a.vlm", "-o", "x", "--size", "5x"}, "is not WxH"},
      {{"decode", "a.vlm", "-o", "x", "--size", "+5x5"}, "is not WxH"},
      {{"decode", "a.vlm", "-o", "x", "--fit", "0"}, "--fit: \"0\" is not a box size"},
      {{"decode", "a.vlm", "-o", "x", "--fit", "65536"}, "is not a box size"},
      {{"decode", "a.vlm", "-o", "x", "--fit", "9", "--size", "4x4"}, "exclude each other"},
      {{"decode", "a.vlm", "-o", "x", "--raw", "rgb"}, "--raw: \"rgb\" is not a raw format"},
      {{"decode", "a.vlm", "-o", "x", "--raw", "rgba", "--premultiplied"}, "exclude each other"},
      {{"pack", "--size", "8x8", "--frame", "f"}, "pack needs -o OUT"},
      {{"pack", "-o", "o", "--frame", "f"}, "pack needs --size WxH"},
      {{"pack", "-o", "o", "--size", "8x8"}, "at least one --frame"},
      {{"pack", "-o", "o", "--size", "8x8", "f.hevc"}, "unexpected argument f.hevc"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f:65536"}, "bad delay \"65536\""},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", ":5"}, "is not STREAM[:DELAY]"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f.hevc:abc"}, "bad delay \"abc\""},
      {{"decode", "a.vlm", "-o", "x.jpg"}, "decode writes PNG, not .jpg"},
      {{"decode", "a.vlm", "-o", "x.JPG", "--raw", "rgb24"}, "raw pixels, not .jpg"},
      {{"decode", "a.vlm", "-o", "x.png", "--raw", "rgba"}, "raw pixels, not .png"},
      {{"pack", "-o", "o.webp", "--size", "8x8", "--frame", "f"}, "pack writes VELLUM, not .webp"},
      {{"encode", "a.png", "-o", "t.webp"}, "encode writes VELLUM, not .webp"},
      {{"decode", "a.vlm", "b.vlm", "-o", "x.png"}, "several inputs are decoded into a directory"},
      {{"decode", "a.vlm", "-o", "d/", "-j", "0"}, "is not a number of jobs"},
      {{"decode", "-", "-o", "d/"}, "standard input has no name"},
      {{"info", "--max-input", "2147483648", "a"}, "is not a number of bytes"},
      {{"decode", "a.vlm", "-o", "-", "--all"}, "-o - takes one frame"},
      {{"encode", "a.png"}, "encode needs -o OUT"},
      {{"encode", "-o", "x.vlm"}, "encode needs an INPUT"},
      {{"encode", "a.png", "-o", "x.vlm", "--quality", "101"}, "is not a quality"},
      {{"encode", "a.png", "-o", "x.vlm", "--crf", "52"}, "is not a constant rate factor"},
      {{"encode", "a.png", "-o", "x.vlm", "-q", "50", "--crf", "20"}, "exclude each other"},
      {{"encode", "a.png", "-o", "x.vlm", "--lossless", "-q", "50"}, "--lossless takes no quality"},
      {{"encode", "--each", "a.png", "-o", "x.vlm"}, "--each writes one file per input"},
      {{"encode", "a.png", "-o", "x.vlm", "-j", "2"}, "-j/--jobs is for --each"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f", "--colors", "1,2"}, "is not R,G,B"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f", "--colors", "1,2,256"}, "R,G,B"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f", "--colors", "1,2,3;"}, "R,G,B"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f", "--info", "note"}, "TAG:FILE"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f", "--info", "0x10000:n"}, "TAG:FILE"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f", "--info", "7:"}, "TAG:FILE"},
      {{"pack", "-o", "o", "--size", "8x8", "--frame", "f", "--info", "x:n"}, "TAG:FILE"},
  };
  for (const Case& c : cases) {
    Args args;
    std::string why;
    // EXPECT lets the remaining rows run after a failure. The first row is empty, so argv[0] may
    // be read only after the check for that.
    EXPECT_FALSE(Parse(c.argv, &args, &why)) << (c.argv.empty() ? "" : c.argv[0]);
    // Being refused is not enough: a row that fails for another reason than the one listed is
    // caught here, and the actual message is printed.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TEST(ParseColors, TakesUpTo256Entries) {
  std::string text;
  for (int i = 0; i < 256; ++i) {
    // The separator goes between entries only, because a trailing semicolon is an error, as the
    // row with 1,2,3; shows.
    if (i > 0) text += ';';
    // The index serves as the first component: 0 to 255 stays within range and makes each entry
    // different.
    text += std::to_string(i);
    text += ",0,0";
  }
  std::vector<std::array<uint8_t, 3>> colors;
  ASSERT_TRUE(ParseColors(text, &colors));
  EXPECT_EQ(colors.size(), 256u);
  // The last entry holds 255, so the entries were kept in order up to the end.
  EXPECT_EQ(colors[255][0], 255);
  // The added entry is well formed, so only the count of 257 can be the cause of the refusal.
  EXPECT_FALSE(ParseColors(text + ";1,1,1", &colors));
}

}  // namespace
}  // namespace vellum::tools
