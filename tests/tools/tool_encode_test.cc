// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum encode` round trips: inputs made by ffmpeg, encoded by the tool,
// decoded by the library, and compared with the inputs' pixels as libpng or
// ffmpeg read them; and the refusals.
#include <gtest/gtest.h>
#include <vellum/vellumDecoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "library_reference.h"
#include "png_read.h"
#include "tool_runner.h"

namespace vellum::tools::testing {
namespace {

std::string Input(const std::string& name) {
  return std::string(VELLUM_ENCODE_INPUTS_DIR) + "/" + name;
}

// PSNR over the samples of `a` and `b` at first, first + step, ...; `a` and
// `b` may have different pixel strides (channels).
double Psnr(const std::vector<uint8_t>& a, size_t a_step, const std::vector<uint8_t>& b,
            size_t b_step, size_t pixels, size_t channels) {
  // Both buffers are indexed without a bounds check, so the caller must pass a pixel count that
  // fits each of them. A step larger than `channels` skips the rest of each pixel: step 4 with 3
  // channels leaves alpha out of the sum.
  double sum = 0;
  for (size_t i = 0; i < pixels; ++i) {
    for (size_t c = 0; c < channels; ++c) {
      double d = double(a[i * a_step + c]) - double(b[i * b_step + c]);
      sum += d * d;
    }
  }
  // Identical samples would divide by zero below. Infinity instead meets every floor a test can
  // set.
  if (sum == 0) {
    return INFINITY;
  }
  // The sum over pixels * channels is the mean squared error, set against the peak of 255. If
  // every sample is off by 1 the result is about 48.1 dB; if every sample is off by 2, about 42.1
  // dB.
  return 10 * std::log10(255.0 * 255.0 * double(pixels * channels) / sum);
}

// What one run of the tool gave. `file` and `header` are filled only when the exit code is 0;
// after a failure they stay empty and zero, while `run` still holds the messages.
struct Encoded {
  ToolRun run;
  std::vector<uint8_t> file;
  HeaderInfo header{};
};

// Puts the inputs first, then the output, then the options, and reads the result back. A failed
// run is not reported here, so each caller has to check run.exit_code before it uses the file or
// the header.
Encoded Encode(const std::vector<std::string>& inputs, const std::vector<std::string>& options) {
  Encoded e;
  std::string out = ScratchDir() + "/out.vlm";
  std::vector<std::string> args = {"encode"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  args.insert(args.end(), {"-o", out});
  args.insert(args.end(), options.begin(), options.end());
  e.run = RunTool(args);
  if (e.run.exit_code == 0) {
    e.file = ReadBytes(out);
    EXPECT_EQ(vellumParseHeader(e.file.data(), int32_t(e.file.size()), &e.header), VELLUM_OK);
  }
  return e;
}

// The ASSERT macros need a function that returns void, so a read failure is only recorded here.
// The caller then goes on with whatever ReadPng left in `png`.
PngPixels Png(const std::string& path) {
  PngPixels png;
  std::string why;
  EXPECT_TRUE(ReadPng(path, &png, &why)) << why;
  return png;
}

// The planes of every frame of an 8-bit Y4M file, parsed here.
struct Y4m {
  int width = 0;
  int height = 0;
  // Set only by the exact header field C444; any other chroma field, or none, is read as 4:2:0.
  bool c444 = false;
  // Each entry is one frame's luma plane followed by its two chroma planes, without padding
  // between rows or planes.
  std::vector<std::vector<uint8_t>> frames;
};

Y4m ReadY4mFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  // The text holds the same bytes at the same offsets, so positions found in it index `bytes` as
  // well.
  std::string text(bytes.begin(), bytes.end());
  Y4m y;
  size_t eol = text.find('\n');
  std::istringstream header(text.substr(0, eol));
  std::string field;
  while (header >> field) {
    if (field[0] == 'W') y.width = std::stoi(field.substr(1));
    if (field[0] == 'H') y.height = std::stoi(field.substr(1));
    if (field == "C444") y.c444 = true;
  }
  // 4:2:0 chroma rounds odd sizes up. A 97x65 picture has 49x33 chroma planes, so a frame takes
  // 6305 + 2 * 1617 = 9539 bytes; in 4:4:4 it takes 3 * 6305 = 18915.
  size_t cw = y.c444 ? y.width : (y.width + 1) / 2;
  size_t ch = y.c444 ? y.height : (y.height + 1) / 2;
  size_t frame = size_t(y.width) * y.height + 2 * cw * ch;
  size_t pos = eol + 1;
  while (pos < bytes.size()) {
    // Samples may contain the newline byte too, so the search has to start at a frame's own header
    // line. Adding `frame` below jumps over the samples and lands on the next such line.
    pos = text.find('\n', pos) + 1;  // the FRAME line
    y.frames.emplace_back(bytes.begin() + pos, bytes.begin() + pos + frame);
    pos += frame;
  }
  return y;
}

TEST(EncodeRoundTrip, DefaultQualityMeetsItsFloor) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    double floor;  // dB over RGB; measured 46.9, 28.4 (4:2:0 halves the
                   // pattern's saturated colour edges), 39.8 with 4:4:4
  };
  // The floors lie about 2 to 3 dB under the measured values, which leaves room for small changes
  // in the coding but not for a real loss of quality.
  const Case cases[] = {
      {"photo.jpg", {}, 44.0},
      {"synthetic.png", {}, 26.5},
      {"synthetic.png", {"--chroma444"}, 38.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Encoded e = Encode({Input(c.name)}, c.options);
    ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
    std::vector<uint8_t> reference;
    int width = 0;
    int height = 0;
    // photo.rgb is bare samples with no header, so its size has to be given here. A PNG brings its
    // own size.
    if (std::string(c.name) == "photo.jpg") {
      reference = ReadBytes(Input("photo.rgb"));  // ffmpeg's decode of the JPEG
      width = 320;
      height = 240;
    } else {
      PngPixels png = Png(Input(c.name));
      ASSERT_EQ(png.channels, 3);
      reference = png.pixels;
      width = int(png.width);
      height = int(png.height);
    }
    EXPECT_EQ(e.header.width, width);
    EXPECT_EQ(e.header.height, height);
    // Type 0 is a still without alpha. The tests below expect 1 for a still with an alpha plane
    // and 3 for animations.
    EXPECT_EQ(e.header.imageType, 0);
    std::vector<LibraryFrame> frames =
        LibraryDecode(e.file, 0, VELLUM_OUT_RGB24, width, height, false);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].result, VELLUM_OK);
    EXPECT_GE(Psnr(frames[0].bytes, 3, reference, 3, size_t(width) * height, 3), c.floor);
  }
}

// The header flags of a file, as the tool's own listing reports them.
std::string InfoJson(const std::vector<uint8_t>& file) {
  // The listing is made from a path, so the bytes go to a file first. The exit code is not looked
  // at; a failed run shows up as the expected field missing from the text.
  std::string path = ScratchDir() + "/f.vlm";
  WriteBytes(path, file);
  return RunTool({"info", "--json", path}).out;
}

TEST(EncodeRoundTrip, QualityAndRangeOptionsDoWhatTheySay) {
  PngPixels png = Png(Input("synthetic.png"));
  size_t pixels = size_t(png.width) * png.height;
  // Measures a result against the original PNG, not against another encode, so the values of
  // different settings can be compared with each other. It returns a number and therefore records
  // a decoding failure with EXPECT.
  auto psnr = [&](const Encoded& e, bool c444) {
    std::vector<LibraryFrame> f =
        LibraryDecode(e.file, 0, VELLUM_OUT_RGB24, int(png.width), int(png.height), c444);
    EXPECT_EQ(f[0].result, VELLUM_OK);
    return Psnr(f[0].bytes, 3, png.pixels, 3, pixels, 3);
  };
  Encoded normal = Encode({Input("synthetic.png")}, {"--chroma444"});
  Encoded better = Encode({Input("synthetic.png")}, {"--chroma444", "--quality", "85"});
  Encoded smaller = Encode({Input("synthetic.png")}, {"--chroma444", "-q", "20"});
  Encoded full = Encode({Input("synthetic.png")}, {"--chroma444", "--full-range"});
  // The default is quality 57, which is CRF 22; q 85 is CRF 8.
  Encoded q57 = Encode({Input("synthetic.png")}, {"--chroma444", "-q", "57"});
  Encoded crf22 = Encode({Input("synthetic.png")}, {"--chroma444", "--crf", "22"});
  Encoded crf8 = Encode({Input("synthetic.png")}, {"--chroma444", "--crf", "8"});
  // This must come before the file comparisons: failed runs leave `file` empty, and two empty
  // files would compare equal.
  for (const Encoded* e : {&normal, &better, &smaller, &full, &q57, &crf22, &crf8}) {
    ASSERT_EQ(e->run.exit_code, 0) << e->run.err;
  }
  // Whole files are compared, so these checks also need the encoder to give the same bytes each
  // time for the same settings.
  EXPECT_EQ(q57.file, normal.file);
  EXPECT_EQ(crf22.file, normal.file);
  EXPECT_EQ(crf8.file, better.file);
  EXPECT_NE(normal.run.out.find("quality 57 (CRF 22)"), std::string::npos) << normal.run.out;
  // 3 dB more means that the mean squared error is about halved, so a marginal gain does not pass.
  EXPECT_GT(psnr(better, true), psnr(normal, true) + 3);
  EXPECT_GT(better.file.size(), normal.file.size());
  EXPECT_LT(smaller.file.size(), normal.file.size());
  EXPECT_LT(psnr(smaller, true), psnr(normal, true));
  // Full range is declared in the header and decodes as well as video range.
  EXPECT_NE(InfoJson(full.file).find("\"fullRange\": true"), std::string::npos);
  EXPECT_NE(InfoJson(normal.file).find("\"fullRange\": false"), std::string::npos);
  EXPECT_NE(InfoJson(normal.file).find("\"chroma\": \"4:4:4\""), std::string::npos);
  // The same floor as for the 4:4:4 case of this picture in the default quality test.
  EXPECT_GE(psnr(full, true), 38.0);
}

TEST(EncodeRoundTrip, AlphaPlaneKeepsTransparency) {
  PngPixels png = Png(Input("alpha.png"));
  ASSERT_EQ(png.channels, 4);
  size_t pixels = size_t(png.width) * png.height;
  struct Case {
    std::vector<std::string> options;
    double rgb_floor;
    double alpha_floor;  // INFINITY: exact
  };
  const Case cases[] = {
      {{}, 45.0, 50.0},  // measured 50.1 and 55.0
      {{"--lossless-alpha"}, 45.0, INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[0]);
    Encoded e = Encode({Input("alpha.png")}, c.options);
    ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
    EXPECT_EQ(e.header.imageType, 1);  // still with alpha plane
    EXPECT_EQ(e.header.width, 201);
    std::vector<LibraryFrame> frames =
        LibraryDecode(e.file, 0, VELLUM_OUT_RGBA, int(png.width), int(png.height), false);
    ASSERT_EQ(frames[0].result, VELLUM_OK);
    const std::vector<uint8_t>& out = frames[0].bytes;
    // Fully transparent pixels stay (nearly) transparent: a video-range
    // alpha plane would give them 16, about 6% opacity.
    size_t zero = 0;
    // The highest output alpha found among the pixels whose input alpha is 0.
    int most = 0;
    for (size_t i = 0; i < pixels; ++i) {
      if (png.pixels[i * 4 + 3] == 0) {
        ++zero;
        most = std::max(most, int(out[i * 4 + 3]));
      }
    }
    // Without enough transparent pixels `most` would stay 0 and the next check would prove
    // nothing. For 201x151 pixels the count must exceed 30351 / 20 = 1517.
    EXPECT_GT(zero, pixels / 20);
    // Lossy alpha may lift a transparent pixel to 8 of 255, about 3% opacity, which is still half
    // of the 16 that a video-range plane would give. Lossless alpha may not lift it at all.
    EXPECT_LE(most, std::isinf(c.alpha_floor) ? 0 : 8);
    // Psnr starts at the first byte of each pixel and cannot measure the fourth channel alone, so
    // alpha is copied into planes of its own.
    std::vector<uint8_t> alpha_in(pixels), alpha_out(pixels);
    for (size_t i = 0; i < pixels; ++i) {
      alpha_in[i] = png.pixels[i * 4 + 3];
      alpha_out[i] = out[i * 4 + 3];
    }
    if (std::isinf(c.alpha_floor)) {
      EXPECT_EQ(alpha_out, alpha_in);
    } else {
      EXPECT_GE(Psnr(alpha_out, 1, alpha_in, 1, pixels, 1), c.alpha_floor);
    }
    // Colour where the picture is visible.
    EXPECT_GE(Psnr(out, 4, png.pixels, 4, pixels, 3), c.rgb_floor);
  }
}

TEST(EncodeRoundTrip, LosslessRgbPlanesGiveTheInputBytes) {
  PngPixels png = Png(Input("synthetic.png"));
  Encoded e = Encode({Input("synthetic.png")}, {"--rgb-planes", "--lossless"});
  ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
  std::vector<LibraryFrame> frames =
      LibraryDecode(e.file, 0, VELLUM_OUT_RGB24, int(png.width), int(png.height), true);
  ASSERT_EQ(frames[0].result, VELLUM_OK);
  // Vector equality covers the length too: 201 * 151 * 3 = 91053 bytes.
  EXPECT_EQ(frames[0].bytes, png.pixels);
}

TEST(EncodeRoundTrip, LosslessY4mGivesTheInputPlanes) {
  for (const char* name : {"clip.y4m", "clip444.y4m"}) {
    SCOPED_TRACE(name);
    Y4m y4m = ReadY4mFile(Input(name));
    // The sizes below are written out for 97x65 pictures, so a clip of another width has to stop
    // the test here.
    ASSERT_EQ(y4m.width, 97);
    ASSERT_GE(y4m.frames.size(), 2u);
    Encoded e = Encode({Input(name)}, {"--lossless"});
    ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
    EXPECT_EQ(e.header.imageType, 3);
    EXPECT_EQ(e.header.frameCount, int32_t(y4m.frames.size()));
    EXPECT_EQ(e.header.width, 97);
    EXPECT_EQ(e.header.height, 65);
    std::vector<LibraryFrame> frames = LibraryDecode(e.file, int32_t(y4m.frames.size()) - 1,
                                                     VELLUM_OUT_YUV_PLANAR, 97, 65, y4m.c444);
    // 4:2:0 planar output has the even size (98x66 luma); the input's
    // 97x65 luma is its top-left part, and the 49x33 chroma planes match
    // whole.
    size_t w = 97, h = 65;
    // Size of the luma plane in the library's output, which sets its row stride and where chroma
    // starts. For 4:2:0 that is 98 * 66 = 6468 bytes against 6305 in the input.
    size_t ew = y4m.c444 ? w : 98, eh = y4m.c444 ? h : 66;
    size_t chroma = y4m.c444 ? w * h : 49 * 33;
    for (size_t k = 0; k < y4m.frames.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(frames[k].result, VELLUM_OK);
      const std::vector<uint8_t>& in = y4m.frames[k];
      const std::vector<uint8_t>& out = frames[k].bytes;
      // Rows are compared one at a time because the strides can differ: in 4:2:0, row 1 starts at
      // byte 98 of the output but at byte 97 of the input. The padding column and row are left out
      // of the comparison.
      for (size_t r = 0; r < h; ++r) {
        ASSERT_EQ(std::memcmp(out.data() + r * ew, in.data() + r * w, w), 0) << "luma row " << r;
      }
      // Both chroma planes lie back to back on each side, so one comparison covers them: 2 * 1617
      // = 3234 bytes for 4:2:0, and 2 * 6305 = 12610 for 4:4:4.
      EXPECT_EQ(std::memcmp(out.data() + ew * eh, in.data() + w * h, 2 * chroma), 0);
    }
  }
}

TEST(EncodeRoundTrip, AnimatedGifKeepsFramesAndDelays) {
  std::vector<int> delays;
  std::ifstream in(Input("anim.delays"));
  // Reading stops at the end of the file or at the first thing that is not a number; the count
  // below catches a missing or short list.
  for (int d; in >> d;) delays.push_back(d);
  ASSERT_EQ(delays.size(), 6u);
  std::vector<uint8_t> reference = ReadBytes(Input("anim.rgb"));  // ffmpeg's frames
  size_t pixels = 160 * 120;
  // Six frames of 160 * 120 * 3 = 57600 bytes make 345600. This check keeps the slices taken below
  // inside the buffer.
  ASSERT_EQ(reference.size(), pixels * 3 * delays.size());
  struct Case {
    std::vector<std::string> options;
    double floor;  // measured 24.2 to 24.7 per frame at the default 4:2:0
                   // (the pattern's saturated colour edges), 32.0 in all with
                   // 4:4:4
  };
  const Case cases[] = {
      {{}, 22.5}, {{"--chroma444"}, 30.0}, {{"--rgb-planes", "--lossless"}, INFINITY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[0]);
    Encoded e = Encode({Input("anim.gif")}, c.options);
    ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
    EXPECT_EQ(e.header.imageType, 3);
    ASSERT_EQ(e.header.frameCount, 6);
    std::vector<LibraryFrame> frames =
        LibraryDecode(e.file, 5, VELLUM_OUT_RGB24, 160, 120, !c.options.empty());
    for (size_t k = 0; k < frames.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(frames[k].result, VELLUM_OK);
      EXPECT_EQ(frames[k].delay, delays[k]);
      // Cuts frame k out of the raw file; frame 2, for example, is bytes 115200 up to 172800.
      std::vector<uint8_t> ref(reference.begin() + long(k * pixels * 3),
                               reference.begin() + long((k + 1) * pixels * 3));
      // An infinite floor marks the lossless case, which is compared byte for byte so that a
      // failure shows the data and not just a ratio.
      if (std::isinf(c.floor)) {
        EXPECT_EQ(frames[k].bytes, ref);
      } else {
        EXPECT_GE(Psnr(frames[k].bytes, 3, ref, 3, pixels, 3), c.floor);
      }
    }
  }
}

TEST(EncodeRoundTrip, PictureListBecomesAnAnimation) {
  std::string dir = ScratchDir();
  // The second frame is the first mirrored, made by ffmpeg from the first.
  std::string a = Input("synthetic.png");
  std::string b = dir + "/b.png";
  // Mirroring keeps the size, which matters because a list of pictures with different sizes is
  // refused.
  ASSERT_EQ(
      std::system(("ffmpeg -hide_banner -loglevel error -i " + a + " -vf hflip " + b).c_str()), 0);
  Encoded e = Encode({a, b}, {"--delay", "7", "--rgb-planes", "--lossless"});
  ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
  EXPECT_EQ(e.header.imageType, 3);
  ASSERT_EQ(e.header.frameCount, 2);
  std::vector<LibraryFrame> frames = LibraryDecode(e.file, 1, VELLUM_OUT_RGB24, 201, 151, true);
  // Kept in the order of the command line, so frames that come out swapped fail the comparison.
  const std::string paths[] = {a, b};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(frames[size_t(k)].result, VELLUM_OK);
    EXPECT_EQ(frames[size_t(k)].delay, 7);
    EXPECT_EQ(frames[size_t(k)].bytes, Png(paths[k]).pixels);
  }
}

TEST(EncodeStdio, ReadsStandardInputAndWritesStandardOutput) {
  // The second argument is the file fed to standard input. The tool sees only "-" as the input's
  // name, so there is no extension to tell it that this is a PNG.
  ToolRun run = RunTool({"encode", "-", "-o", "-"}, Input("alpha.png"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Only the file reaches standard output; the report goes to standard error.
  std::vector<uint8_t> file(run.out.begin(), run.out.end());
  HeaderInfo header{};
  ASSERT_EQ(vellumParseHeader(file.data(), int32_t(file.size()), &header), VELLUM_OK);
  EXPECT_EQ(header.imageType, 1);
  std::vector<LibraryFrame> frames = LibraryDecode(file, 0, VELLUM_OUT_RGBA, 201, 151, false);
  EXPECT_EQ(frames[0].result, VELLUM_OK);
  // The report names the output as "-", and its byte count must equal what arrived on standard
  // output, so lost or added bytes would show.
  EXPECT_NE(run.err.find("-: " + std::to_string(file.size()) + " bytes"), std::string::npos)
      << run.err;
}

TEST(EncodeRefusals, OneLineNamingTheFileAndNothingWritten) {
  std::string dir = ScratchDir();
  WriteBytes(dir + "/text.png", {'h', 'e', 'l', 'l', 'o'});
  // Half of a real PNG still begins with the PNG signature. It gets past the check that refuses
  // text.png and fails only when the picture is read.
  std::vector<uint8_t> png = ReadBytes(Input("synthetic.png"));
  png.resize(png.size() / 2);
  WriteBytes(dir + "/cut.png", png);
  std::vector<uint8_t> y4m = ReadBytes(Input("clip.y4m"));
  // 100 bytes are far less than one 97x65 frame, so the file now ends inside its last frame with
  // the header and the earlier frames intact.
  y4m.resize(y4m.size() - 100);
  WriteBytes(dir + "/cut.y4m", y4m);
  struct Case {
    std::vector<std::string> args;  // after "encode"
    // Not always the first argument: where a list does not fit together, the line has to name the
    // input that breaks it, here the second.
    std::string file;               // the file the line names
    std::string says;
  };
  const Case cases[] = {
      {{dir + "/text.png"}, dir + "/text.png", "not a PNG, JPEG, GIF or Y4M file"},
      {{dir + "/cut.png"}, dir + "/cut.png", "not a readable PNG file"},
      {{dir + "/cut.y4m"}, dir + "/cut.y4m", "the file ends inside frame 2"},
      {{Input("synthetic.png"), Input("photo.jpg")},
       Input("photo.jpg"),
       "the frames of an animation need one size"},
      {{Input("synthetic.png"), Input("anim.gif")}, Input("anim.gif"), "give it alone"},
      {{Input("clip.y4m"), "--rgb-planes"}, Input("clip.y4m"), "--rgb-planes needs RGB input"},
      {{Input("clip.y4m"), "--chroma444"}, Input("clip.y4m"), "drop --chroma444"},
      {{dir + "/missing.png"}, dir + "/missing.png", "cannot open the file"},
      {{Input("photo.jpg"), "--delay", "5"}, Input("photo.jpg"), "--delay needs an animation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::string out = ScratchDir() + "/out.vlm";
    std::vector<std::string> args = {"encode"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out});
    ToolRun run = RunTool(args);
    // The cases with an unsuitable option also exit with 1 and name the input, since whether the
    // option fits depends on what that file holds.
    EXPECT_EQ(run.exit_code, 1);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // message begins with the file's name.
    EXPECT_EQ(run.err.rfind(c.file + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // Exactly one newline means that the refusal is a single, finished line with no further
    // messages around it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(FileExists(out));
  }
}

}  // namespace
}  // namespace vellum::tools::testing
