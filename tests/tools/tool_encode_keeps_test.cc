// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// What `vellum encode` keeps of its inputs, on inputs made here with ffmpeg
// and exiftool: the picture turned upright by its EXIF orientation, the
// EXIF, XMP and ICC blocks as info records, pictures from 1x1 up, inputs that
// claim more than they hold, and conversion of many inputs at once.
#include <gtest/gtest.h>
#include <vellum/vellumDecoder.h>
#include <vellum/vellumEncoder.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library_reference.h"
#include "png_read.h"
#include "tool_runner.h"

namespace vellum::tools::testing {
namespace {

void Sh(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

const char* const kFfmpeg = "ffmpeg -hide_banner -loglevel error -y";

std::vector<uint8_t> Rgb(const std::string& path) {
  std::string raw = path + ".rgb";
  Sh(std::string(kFfmpeg) + " -i " + path + " -f rawvideo -pix_fmt rgb24 " + raw);
  return ReadBytes(raw);
}

// The body of `tag`'s record in `file`; empty when there is none.
std::vector<uint8_t> Record(const std::vector<uint8_t>& file, uint32_t tag) {
  void* dec = vellumDecCreate(file.data(), int32_t(file.size()));
  EXPECT_NE(dec, nullptr);
  uint8_t* data = nullptr;
  int32_t size = 0;
  std::vector<uint8_t> body;
  if (vellumGetAdditionalInfo(dec, file.data(), int32_t(file.size()), tag, &data, &size) ==
      VELLUM_OK) {
    body.assign(data, data + size);
  }
  vellumDecDestroy(dec);
  return body;
}

// What exiftool reads as TAG (a printed number with -n) in `body` written to
// a file of the given extension.
std::string ExifTool(const std::vector<uint8_t>& body, const char* ext, const std::string& tag) {
  std::string path = ScratchDir() + "/body." + ext;
  WriteBytes(path, body);
  std::string out = ScratchDir() + "/tag.txt";
  EXPECT_EQ(std::system(("exiftool -n -s3 -" + tag + " " + path + " >" + out).c_str()), 0);
  std::vector<uint8_t> text = ReadBytes(out);
  std::string s(text.begin(), text.end());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
    s.pop_back();
  }
  return s;
}

struct Encoded {
  ToolRun run;
  std::vector<uint8_t> file;
  HeaderInfo header{};
};

Encoded Encode(const std::vector<std::string>& args) {
  Encoded e;
  std::string out = ScratchDir() + "/out.vlm";
  std::vector<std::string> all = {"encode"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"-o", out});
  e.run = RunTool(all);
  if (e.run.exit_code == 0) {
    e.file = ReadBytes(out);
    EXPECT_EQ(vellumParseHeader(e.file.data(), int32_t(e.file.size()), &e.header), VELLUM_OK);
  }
  return e;
}

// A profile exiftool and libpng take as an RGB display profile: the 128-byte
// header, no tags, and a pattern up to `size` bytes.
std::vector<uint8_t> IccProfile(size_t size) {
  std::vector<uint8_t> p(size);
  for (size_t i = 132; i < size; ++i) {
    p[i] = uint8_t(i * 7 + 3);
  }
  auto put32 = [&](size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[at + b] = uint8_t(v >> (24 - 8 * b));
  };
  put32(0, uint32_t(size));
  put32(8, 0x04300000);
  std::memcpy(&p[12], "mntrRGB XYZ ", 12);
  std::memcpy(&p[36], "acsp", 4);
  put32(68, 0xF6D6);  // D50
  put32(72, 0x10000);
  put32(76, 0xD32D);
  return p;
}

TEST(EncodeKeeps, EveryExifOrientationIsTurnedUpright) {
  std::string dir = ScratchDir();
  // An odd, oblong picture: a transposition or a flip cannot pass for another.
  std::string upright = dir + "/upright.png";
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=26x14 -frames:v 1 -vf scale=13:7 " +
     upright);
  std::vector<uint8_t> want = Rgb(upright);
  // What turns the upright picture into the stored one, for each orientation:
  // the inverse of what a viewer does with it.
  const char* const stored_by[9] = {
      nullptr, "null", "hflip", "hflip,vflip", "vflip", "transpose=cclock_flip",
      "transpose=cclock", "transpose=clock_flip", "transpose=clock"};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    std::string stored = dir + "/o" + std::to_string(orientation) + ".png";
    Sh(std::string(kFfmpeg) + " -i " + upright + " -vf " + stored_by[orientation] + " " + stored);
    Sh("exiftool -q -overwrite_original -n -Orientation=" + std::to_string(orientation) +
       " -XMP-tiff:Orientation=" + std::to_string(orientation) + " " + stored);
    Encoded e = Encode({stored, "--lossless"});
    ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
    EXPECT_EQ(e.header.width, 13);
    EXPECT_EQ(e.header.height, 7);
    std::vector<LibraryFrame> frames = LibraryDecode(e.file, 0, VELLUM_OUT_RGB24, 13, 7, true);
    ASSERT_EQ(frames[0].result, VELLUM_OK);
    EXPECT_EQ(frames[0].bytes, want);
    // The kept EXIF and XMP say the pixels are upright.
    EXPECT_EQ(ExifTool(Record(e.file, VELLUM_TAG_EXIF), "tif", "Orientation"), "1");
    EXPECT_EQ(ExifTool(Record(e.file, VELLUM_TAG_XMP), "xmp", "Orientation"), "1");
    EXPECT_EQ(e.run.out.find("orientation") != std::string::npos, orientation != 1)
        << e.run.out;
  }
}

TEST(EncodeKeeps, JpegPhotoWithOrientation6ComesOutUpright) {
  std::string dir = ScratchDir();
  std::string photo = dir + "/phone.jpg";
  Sh(std::string(kFfmpeg) + " -f lavfi -i gradients=size=64x48:seed=2 -frames:v 1 -q:v 2 " +
     photo);
  Sh("exiftool -q -overwrite_original -n -Orientation=6 " + photo);
  // ffmpeg's decode turned as a viewer turns it (ffmpeg would turn it by
  // itself; it is told not to, to be told how).
  std::string turned = dir + "/turned.png";
  Sh(std::string(kFfmpeg) + " -noautorotate -i " + photo + " -vf transpose=clock " + turned);
  std::vector<uint8_t> want = Rgb(turned);
  Encoded e = Encode({photo, "--chroma444", "-q", "90"});
  ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
  ASSERT_EQ(e.header.width, 48);
  ASSERT_EQ(e.header.height, 64);
  std::vector<LibraryFrame> frames = LibraryDecode(e.file, 0, VELLUM_OUT_RGB24, 48, 64, true);
  ASSERT_EQ(frames[0].result, VELLUM_OK);
  double sum = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    double d = double(want[i]) - frames[0].bytes[i];
    sum += d * d;
  }
  EXPECT_LT(sum / double(want.size()), 4.0);  // a sideways picture is far off
}

TEST(EncodeKeeps, ExifXmpAndIccComeThroughFromJpegPngAndGif) {
  std::string dir = ScratchDir();
  // An ICC profile over two APP2 chunks of a JPEG (one holds 65519 bytes).
  std::vector<uint8_t> icc = IccProfile(65528);
  WriteBytes(dir + "/p.icc", icc);
  std::string tags = " -q -overwrite_original -EXIF:Artist=Ada -XMP-dc:Title=Harbour ";
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=32x24 -frames:v 1 " + dir + "/m.jpg");
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=32x24 -frames:v 1 " + dir + "/m.png");
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=32x24 -frames:v 2 " + dir + "/m.gif");
  for (const char* name : {"m.jpg", "m.png"}) {
    Sh("exiftool" + tags + "\"-ICC_Profile<=" + dir + "/p.icc\" " + dir + "/" + name);
  }
  Sh("exiftool -q -overwrite_original -XMP-dc:Title=Harbour " + dir + "/m.gif");
  for (const char* name : {"m.jpg", "m.png", "m.gif"}) {
    SCOPED_TRACE(name);
    bool gif = std::string(name) == "m.gif";
    Encoded e = Encode({dir + "/" + name});
    ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
    std::vector<uint8_t> xmp = Record(e.file, VELLUM_TAG_XMP);
    EXPECT_EQ(ExifTool(xmp, "xmp", "Title"), "Harbour");
    if (!gif) {
      EXPECT_EQ(ExifTool(Record(e.file, VELLUM_TAG_EXIF), "tif", "Artist"), "Ada");
      EXPECT_EQ(Record(e.file, VELLUM_TAG_ICC), icc);
      EXPECT_NE(e.run.out.find("kept EXIF, XMP, ICC profile"), std::string::npos) << e.run.out;
    }
    // --strip keeps none of them, and says so.
    Encoded stripped = Encode({dir + "/" + name, "--strip"});
    ASSERT_EQ(stripped.run.exit_code, 0) << stripped.run.err;
    for (uint32_t tag : {VELLUM_TAG_EXIF, VELLUM_TAG_XMP, VELLUM_TAG_ICC}) {
      EXPECT_TRUE(Record(stripped.file, tag).empty()) << tag;
    }
    EXPECT_NE(stripped.run.out.find("metadata stripped"), std::string::npos);
  }
}

TEST(EncodeKeeps, BlockLargerThanARecordIsDroppedAndNamed) {
  std::string dir = ScratchDir();
  WriteBytes(dir + "/big.icc", IccProfile(100000));
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=32x24 -frames:v 1 " + dir + "/b.jpg");
  Sh("exiftool -q -overwrite_original -Artist=Ada \"-ICC_Profile<=" + dir + "/big.icc\" " + dir +
     "/b.jpg");
  Encoded e = Encode({dir + "/b.jpg"});
  ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
  EXPECT_NE(e.run.out.find("ICC profile block of 100000 bytes dropped: larger than 65535"),
            std::string::npos)
      << e.run.out;
  EXPECT_TRUE(Record(e.file, VELLUM_TAG_ICC).empty());
  EXPECT_FALSE(Record(e.file, VELLUM_TAG_EXIF).empty());
}

TEST(EncodeSizes, SmallOddAndLongPicturesComeBackExactlyWhenLossless) {
  std::string dir = ScratchDir();
  struct Case {
    int width;
    int height;
    const char* pix_fmt;
  };
  const Case cases[] = {{1, 1, "rgb24"}, {15, 9, "rgb24"}, {15, 9, "rgba"},
                        {2, 17, "rgb24"}, {20000, 300, "rgb24"}};
  for (const Case& c : cases) {
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size + " " + c.pix_fmt);
    std::string png = dir + "/s.png";
    // Noise with a gradient: every pixel differs from its neighbours.
    Sh(std::string(kFfmpeg) + " -f lavfi -i \"gradients=size=" + size +
       ":seed=9,noise=alls=40:allf=u\" -frames:v 1 -vf \"format=" + c.pix_fmt +
       (std::string(c.pix_fmt) == "rgba"
            ? ",geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='mod(X*17+Y*5,256)'"
            : "") +
       "\" " + png);
    PngPixels want;
    std::string why;
    ASSERT_TRUE(ReadPng(png, &want, &why)) << why;
    Encoded e = Encode({png, "--lossless"});
    ASSERT_EQ(e.run.exit_code, 0) << e.run.err;
    EXPECT_EQ(e.header.width, c.width);
    EXPECT_EQ(e.header.height, c.height);
    int32_t format = want.channels == 4 ? VELLUM_OUT_RGBA : VELLUM_OUT_RGB24;
    std::vector<LibraryFrame> frames =
        LibraryDecode(e.file, 0, format, c.width, c.height, true);
    ASSERT_EQ(frames[0].result, VELLUM_OK);
    EXPECT_TRUE(frames[0].bytes == want.pixels);
    // Lossy coding of the small sizes works too, 4:2:0 (odd sizes padded).
    if (c.width < 16) {
      Encoded lossy = Encode({png});
      ASSERT_EQ(lossy.run.exit_code, 0) << lossy.run.err;
      EXPECT_EQ(LibraryDecode(lossy.file, 0, format, c.width, c.height, false)[0].result,
                VELLUM_OK);
    }
  }
}

TEST(EncodeDistrust, ClaimsAreRefusedOrCutAndSaid) {
  std::string dir = ScratchDir();
  // A GIF whose logical screen claims 16000x16000 around a 10x10 frame.
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=10x10 -frames:v 1 " + dir + "/g.gif");
  std::vector<uint8_t> gif = ReadBytes(dir + "/g.gif");
  ASSERT_GT(gif.size(), 10u);
  gif[6] = gif[8] = uint8_t(16000 & 0xFF);
  gif[7] = gif[9] = uint8_t(16000 >> 8);
  WriteBytes(dir + "/screen.gif", gif);
  Encoded cut = Encode({dir + "/screen.gif"});
  ASSERT_EQ(cut.run.exit_code, 0) << cut.run.err;
  EXPECT_EQ(cut.header.width, 10);
  EXPECT_EQ(cut.header.height, 10);
  EXPECT_NE(cut.run.out.find("GIF screen 16000x16000 cut to the 10x10 its frames reach"),
            std::string::npos)
      << cut.run.out;

  // The same with the frame claiming 16000x16000 too: its data is far too
  // short for that.
  const uint8_t descriptor[] = {0x2C, 0, 0, 0, 0, 10, 0, 10, 0};
  auto at = std::search(gif.begin(), gif.end(), std::begin(descriptor), std::end(descriptor));
  ASSERT_NE(at, gif.end());
  at[5] = at[7] = uint8_t(16000 & 0xFF);
  at[6] = at[8] = uint8_t(16000 >> 8);
  WriteBytes(dir + "/frame.gif", gif);

  // A JPEG whose frame header claims 16000x16000 over the data of 64x64.
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=64x64 -frames:v 1 " + dir + "/j.jpg");
  std::vector<uint8_t> jpeg = ReadBytes(dir + "/j.jpg");
  std::vector<uint8_t> claim = jpeg;
  for (size_t i = 2; i + 9 < claim.size(); ++i) {
    if (claim[i] == 0xFF && claim[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
      claim[i + 5] = claim[i + 7] = uint8_t(16000 >> 8);
      claim[i + 6] = claim[i + 8] = uint8_t(16000 & 0xFF);
      break;
    }
  }
  WriteBytes(dir + "/claim.jpg", claim);
  std::vector<uint8_t> half(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
  WriteBytes(dir + "/half.jpg", half);
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=300x200 -frames:v 1 " + dir + "/p.png");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{dir + "/claim.jpg"}, "a cut JPEG file: the file ends before the picture does"},
      {{dir + "/half.jpg"}, "a cut JPEG file"},
      {{dir + "/frame.gif"}, "a cut GIF file: frame 0 claims 16000x16000 pixels in "},
      {{dir + "/p.png", "--max-pixels", "50000"},
       "300x200 (60000 pixels), above the limit of 50000 pixels; --max-pixels N raises it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Encoded e = Encode(c.args);
    EXPECT_EQ(e.run.exit_code, 1);
    EXPECT_EQ(e.run.err.rfind(c.args[0] + ": ", 0), 0u) << e.run.err;
    EXPECT_NE(e.run.err.find(c.says), std::string::npos) << e.run.err;
    EXPECT_FALSE(FileExists(ScratchDir() + "/out.vlm"));
  }
}

TEST(EncodeOutput, NamesAndInputsAreChecked) {
  std::string dir = ScratchDir();
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=32x24 -frames:v 1 " + dir + "/a.png");
  ToolRun webp = RunTool({"encode", dir + "/a.png", "-o", dir + "/t.webp"});
  EXPECT_EQ(webp.exit_code, 64);
  EXPECT_NE(webp.err.find("encode writes VELLUM, not .webp"), std::string::npos) << webp.err;
  EXPECT_FALSE(FileExists(dir + "/t.webp"));
  // An input that is the output, whatever its name says.
  Sh("cp " + dir + "/a.png " + dir + "/same.vlm");
  std::vector<uint8_t> before = ReadBytes(dir + "/same.vlm");
  ToolRun same = RunTool({"encode", dir + "/same.vlm", "-o", dir + "/same.vlm"});
  EXPECT_EQ(same.exit_code, 1);
  EXPECT_NE(same.err.find("the output is the input"), std::string::npos) << same.err;
  EXPECT_EQ(ReadBytes(dir + "/same.vlm"), before);
  ToolRun both = RunTool({"encode", dir + "/a.png", "-q", "50", "--crf", "20", "-o", dir + "/b.vlm"});
  EXPECT_EQ(both.exit_code, 64);
  EXPECT_NE(both.err.find("exclude each other"), std::string::npos) << both.err;
}

TEST(EncodeEach, EveryInputToItsOwnFileAndABadOneDoesNotStopTheRest) {
  std::string dir = ScratchDir();
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=32x24 -frames:v 1 " + dir + "/a.png");
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=40x30 -frames:v 1 " + dir + "/b.jpg");
  Sh(std::string(kFfmpeg) + " -f lavfi -i testsrc2=size=20x20 -frames:v 3 " + dir + "/c.gif");
  WriteBytes(dir + "/bad.png", {'n', 'o', 'p', 'e'});
  std::string out = dir + "/out/";
  Sh("mkdir " + out);
  ToolRun run = RunTool({"encode", "--each", dir + "/a.png", dir + "/bad.png", dir + "/b.jpg",
                         dir + "/c.gif", "-o", out, "-j", "2"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find(dir + "/bad.png: not a PNG, JPEG, GIF or Y4M file"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("encoded 3 of 4 files, 1 failed"), std::string::npos) << run.err;
  EXPECT_FALSE(FileExists(out + "bad.vlm"));
  const struct {
    const char* name;
    int32_t width, height, frames;
  } outputs[] = {{"a.vlm", 32, 24, 1}, {"b.vlm", 40, 30, 1}, {"c.vlm", 20, 20, 3}};
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.name);
    std::vector<uint8_t> file = ReadBytes(out + o.name);
    HeaderInfo h{};
    ASSERT_EQ(vellumParseHeader(file.data(), int32_t(file.size()), &h), VELLUM_OK);
    EXPECT_EQ(h.width, o.width);
    EXPECT_EQ(h.height, o.height);
    EXPECT_EQ(h.frameCount, o.frames);
  }
}

}  // namespace
}  // namespace vellum::tools::testing
