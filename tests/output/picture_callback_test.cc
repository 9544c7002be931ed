// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of frame delivery: the picture callback with a fake codec and a
// hand-filled context, feeding hand-made planes through the planar copy,
// the packed converters, the scaler and the alpha merge.
#include <gtest/gtest.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "api/decode_context.h"
#include "api/picture_callback.h"
#include "base/allocation_failure.h"
#include "base/allocator.h"
#include "base/result_code.h"
#include "codec/codec_object.h"
#include "output/convert_table.h"
#include "output/table_converters.h"
#include "output/test_buffers.h"
#include "output/yuv_to_rgb.h"

namespace vellum {
namespace {

using testing::ExactBytes;
using testing::GuardedBytes;

constexpr int32_t kUnset = 77;  // pictureStatus before a call

// Answers the three queries of the callback with chosen values.
class FakeCodec final : public CodecObject<FakeCodec, VCodec> {
 public:
  FakeCodec(int32_t width, int32_t height, int32_t is444)
      : width_(width), height_(height), is444_(is444) {}
  int32_t Open(OpenParams, int32_t) override { return 0; }
  int32_t Close() override { return 0; }
  int32_t GetCodecType(int32_t*) override { return 0; }
  int32_t SetCallback(void*, DecodeCallback, void*) override { return 0; }
  int32_t GetDefaultParams(DefaultParams**, int32_t) override { return 0; }
  int32_t Decode(const uint8_t*, int32_t, uint32_t, int32_t) override { return 0; }
  int32_t Control(int32_t id, int32_t* value, int32_t) override {
    ++controlCalls;
    switch (id) {
      case CTRL_GET_WIDTH:
        *value = width_;
        return 1;
      case CTRL_GET_HEIGHT:
        *value = height_;
        return 1;
      case CTRL_GET_IS444:
        *value = is444_;
        return 0;
      default:
        return 0;
    }
  }
  int controlCalls = 0;

 private:
  int32_t width_, height_, is444_;
};

// A codec picture buffer of exactly the picture's bytes: Y, then U, then V.
struct Picture {
  Picture(int w, int h, bool is444_)
      : width(w),
        height(h),
        is444(is444_),
        chromaWidth(is444_ ? w : w / 2),
        chromaHeight(is444_ ? h : h / 2),
        bytes(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(chromaWidth) * chromaHeight) {}
  uint8_t* y() { return bytes.data(); }
  uint8_t* u() { return y() + static_cast<size_t>(width) * height; }
  uint8_t* v() { return u() + static_cast<size_t>(chromaWidth) * chromaHeight; }
  size_t chromaSize() const { return static_cast<size_t>(chromaWidth) * chromaHeight; }
  void FillRandom(std::mt19937* rng) { testing::FillRandom(bytes.data(), bytes.size(), rng); }
  // Luma from a pattern, chroma neutral.
  void FillGrey() {
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
      y()[i] = static_cast<uint8_t>((i * 7 + i / width * 3) % 256);
    }
    std::memset(u(), 128, 2 * chromaSize());
  }
  int width, height;
  bool is444;
  int chromaWidth, chromaHeight;
  ExactBytes bytes;
};

DecodeContext MakeContext(VCodec* codec, int headerW, int headerH, bool is444, int outW, int outH,
                          int32_t format, uint8_t* out) {
  DecodeContext ctx{};
  ctx.codec = codec;
  ctx.codedWidth = headerW;
  ctx.codedHeight = headerH;
  ctx.outWidth = outW;
  ctx.outHeight = outH;
  ctx.outFormat = format;
  ctx.outPixels = out;
  ctx.isRequestedFrame = 1;
  ctx.chroma444 = is444 ? 1 : 0;
  ctx.pictureStatus = kUnset;
  ctx.convertTable = ConvertTableForProcessor(ctx.chroma444);
  return ctx;
}

void Deliver(DecodeContext* ctx, Picture* p) {
  pictureCallback(ctx, p->bytes.data(), static_cast<int32_t>(p->bytes.size()), 0, 0.0f);
}

int BytesPerPixel(int32_t format) {
  return (format == OUT_RGB24 || format == OUT_BGR24) ? 3 : 4;
}

// Output size of a request: planar rounds 4:2:0 sizes up to even.
size_t OutputBytes(int32_t format, bool is444, int w, int h) {
  if (format != OUT_YUV_PLANAR) return static_cast<size_t>(w) * h * BytesPerPixel(format);
  if (is444) return 3 * static_cast<size_t>(w) * h;
  const size_t ew = (w + 1) & ~1, eh = (h + 1) & ~1;
  return ew * eh + 2 * (ew / 2) * (eh / 2);
}

// The top-left ew x eh luma samples and matching chroma of planes with
// rows pw (luma) and cw (chroma) bytes apart, packed: the planar layout.
std::vector<uint8_t> CropPlanes(const uint8_t* y, const uint8_t* u, const uint8_t* v, int pw,
                                int cw, bool is444, int ew, int eh) {
  std::vector<uint8_t> out;
  for (int r = 0; r < eh; ++r) out.insert(out.end(), y + r * pw, y + r * pw + ew);
  const int ccw = is444 ? ew : ew / 2, cch = is444 ? eh : eh / 2;
  for (const uint8_t* c : {u, v}) {
    for (int r = 0; r < cch; ++r) out.insert(out.end(), c + r * cw, c + r * cw + ccw);
  }
  return out;
}

test::PictureConverter* PortableFor(int32_t format) {
  switch (format) {
    case OUT_RGB24:
      return test::YuvToRgb24;
    case OUT_BGR24:
      return test::YuvToBgr24;
    case OUT_BGRA:
      return test::YuvToBgra;
    default:
      return test::YuvToRgba;
  }
}

// Packed pixels from packed planes (luma stride `stride`) by the portable
// converter.
std::vector<uint8_t> PortablePacked(int32_t format, bool is444, const uint8_t* y, const uint8_t* u,
                                    const uint8_t* v, int stride, int w, int h, uint8_t fullRange) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * BytesPerPixel(format));
  EXPECT_EQ(PortableFor(format)(is444 ? CHROMA_444 : CHROMA_420, y, u, v, out.data(), w, h,
                                fullRange, stride),
            CONV_DONE);
  return out;
}

const char* FormatName(int32_t format) {
  switch (format) {
    case OUT_YUV_PLANAR:
      return "planar";
    case OUT_RGB24:
      return "RGB24";
    case OUT_BGR24:
      return "BGR24";
    case OUT_RGBA:
      return "RGBA";
    case OUT_BGRA:
      return "BGRA";
    case OUT_RGBA_PREMULTIPLIED:
      return "RGBA premultiplied";
    default:
      return "other";
  }
}

struct PlanarCase {
  const char* name;
  bool is444;
  int picW, picH, headerW, headerH;
  size_t outBytes;
  bool wholePicture;  // the output is the picture buffer itself
};

// Unscaled planar output: the top-left of the picture's planes, rounded up
// to even for 4:2:0, read at the picture's own strides.
TEST(PictureCallback, PlanarCopiesTheTopLeftOfThePicture) {
  const PlanarCase cases[] = {
      {"101x75 image, 102x76 picture", false, 102, 76, 101, 75, 102 * 76 + 2 * 51 * 38, true},
      {"100x76 image, 104x80 picture", false, 104, 80, 100, 76, 100 * 76 + 2 * 50 * 38, false},
      {"4:4:4 7x5", true, 7, 5, 7, 5, 105, true},
      {"4:4:4 7x5 image, 9x6 picture", true, 9, 6, 7, 5, 105, false},
  };
  std::mt19937 rng(testing::TestSeed());
  for (const PlanarCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p(c.picW, c.picH, c.is444);
    p.FillRandom(&rng);
    FakeCodec codec(c.picW, c.picH, c.is444);
    GuardedBytes out(c.outBytes);
    DecodeContext ctx = MakeContext(&codec, c.headerW, c.headerH, c.is444, c.headerW, c.headerH,
                                    OUT_YUV_PLANAR, out.data());
    Deliver(&ctx, &p);
    EXPECT_EQ(ctx.pictureStatus, OK);
    EXPECT_TRUE(out.GuardsIntact());
    const int ew = c.is444 ? c.headerW : (c.headerW + 1) & ~1;
    const int eh = c.is444 ? c.headerH : (c.headerH + 1) & ~1;
    EXPECT_EQ(out.bytes(), CropPlanes(p.y(), p.u(), p.v(), c.picW, p.chromaWidth, c.is444, ew, eh));
    if (c.wholePicture) {
      EXPECT_TRUE(std::equal(p.bytes.data(), p.bytes.data() + p.bytes.size(), out.data()));
    }
  }
}

struct PackedCase {
  const char* name;
  bool is444;
  int picW, picH, headerW, headerH;
  int32_t format;
};

const PackedCase kPackedCases[] = {
    {"101x75 image, 102x76 picture", false, 102, 76, 101, 75, OUT_RGB24},
    {"100x76 image, 104x80 picture", false, 104, 80, 100, 76, OUT_RGB24},
    {"100x76 image, 104x80 picture", false, 104, 80, 100, 76, OUT_BGR24},
    {"100x76 image, 104x80 picture", false, 104, 80, 100, 76, OUT_RGBA},
    {"100x76 image, 104x80 picture", false, 104, 80, 100, 76, OUT_BGRA},
    {"4:4:4 7x5 image, 9x6 picture", true, 9, 6, 7, 5, OUT_RGBA},
    {"4:4:4 7x5 image, 9x6 picture", true, 9, 6, 7, 5, OUT_RGB24},
};

// Unscaled packed output comes straight from the picture at its own row
// length. Grey planes in full range make every colour byte the luma sample
// itself; random planes must give what the portable converter gives for the
// cropped planes.
TEST(PictureCallback, PackedOutputReadsThePictureAtItsStride) {
  std::mt19937 rng(testing::TestSeed());
  for (const PackedCase& c : kPackedCases) {
    SCOPED_TRACE(std::string(c.name) + " " + FormatName(c.format));
    const int bpp = BytesPerPixel(c.format);
    Picture p(c.picW, c.picH, c.is444);
    FakeCodec codec(c.picW, c.picH, c.is444);
    {
      p.FillGrey();
      GuardedBytes out(OutputBytes(c.format, c.is444, c.headerW, c.headerH));
      DecodeContext ctx = MakeContext(&codec, c.headerW, c.headerH, c.is444, c.headerW, c.headerH,
                                      c.format, out.data());
      ctx.fullRange = 1;
      Deliver(&ctx, &p);
      EXPECT_EQ(ctx.pictureStatus, OK);
      EXPECT_TRUE(out.GuardsIntact());
      for (int r = 0; r < c.headerH; ++r) {
        for (int x = 0; x < c.headerW; ++x) {
          const uint8_t* px = out.data() + (static_cast<size_t>(r) * c.headerW + x) * bpp;
          const uint8_t luma = p.y()[r * c.picW + x];
          ASSERT_TRUE(px[0] == luma && px[1] == luma && px[2] == luma) << r << "," << x;
          if (bpp == 4) {
            ASSERT_EQ(px[3], 255);
          }
        }
      }
    }
    {
      p.FillRandom(&rng);
      GuardedBytes out(OutputBytes(c.format, c.is444, c.headerW, c.headerH));
      DecodeContext ctx = MakeContext(&codec, c.headerW, c.headerH, c.is444, c.headerW, c.headerH,
                                      c.format, out.data());
      Deliver(&ctx, &p);
      EXPECT_EQ(ctx.pictureStatus, OK);
      EXPECT_TRUE(out.GuardsIntact());
      const int ew = c.is444 ? c.headerW : (c.headerW + 1) & ~1;
      const int eh = c.is444 ? c.headerH : (c.headerH + 1) & ~1;
      const std::vector<uint8_t> crop =
          CropPlanes(p.y(), p.u(), p.v(), c.picW, p.chromaWidth, c.is444, ew, eh);
      const size_t n = static_cast<size_t>(ew) * eh;
      const size_t cn = c.is444 ? n : n / 4;
      EXPECT_EQ(out.bytes(), PortablePacked(c.format, c.is444, crop.data(), crop.data() + n,
                                            crop.data() + n + cn, ew, c.headerW, c.headerH, 0));
    }
  }
}

struct ScaleCase {
  const char* name;
  bool is444;
  int picW, picH, headerW, headerH, outW, outH;
  int32_t format;
};

// The planes libyuv makes of the whole picture at tw x th: the reference for
// every scaled output.
std::vector<uint8_t> LibyuvScaled(Picture* p, int tw, int th) {
  const size_t n = static_cast<size_t>(tw) * th;
  const size_t cn = p->is444 ? n : n / 4;
  std::vector<uint8_t> s(n + 2 * cn);
  if (p->is444) {
    libyuv::ScalePlane(p->y(), p->width, p->width, p->height, s.data(), tw, tw, th,
                       libyuv::kFilterBox);
    libyuv::ScalePlane(p->u(), p->width, p->width, p->height, s.data() + n, tw, tw, th,
                       libyuv::kFilterBox);
    libyuv::ScalePlane(p->v(), p->width, p->width, p->height, s.data() + 2 * n, tw, tw, th,
                       libyuv::kFilterBox);
  } else {
    EXPECT_EQ(libyuv::I420Scale(p->y(), p->width, p->u(), p->width / 2, p->v(), p->width / 2,
                                p->width, p->height, s.data(), tw, s.data() + n, tw / 2,
                                s.data() + n + cn, tw / 2, tw, th, libyuv::kFilterBox),
              0);
  }
  return s;
}

// A request other than the header's size scales the whole picture with the
// box filter to the request, rounded up to even for 4:2:0 only, then writes
// the format from the scaled planes.
TEST(PictureCallback, ScaledOutputMatchesLibyuvThenPortableConverter) {
  const ScaleCase cases[] = {
      {"100x100 to 51x51 through 52x52", false, 100, 100, 100, 100, 51, 51, OUT_RGBA},
      {"100x100 to 50x50", false, 100, 100, 100, 100, 50, 50, OUT_YUV_PLANAR},
      {"100x100 to 51x51 through 52x52", false, 100, 100, 100, 100, 51, 51, OUT_YUV_PLANAR},
      {"4:4:4 64x48 to 33x17", true, 64, 48, 64, 48, 33, 17, OUT_YUV_PLANAR},
      {"4:4:4 64x48 to 33x17", true, 64, 48, 64, 48, 33, 17, OUT_RGB24},
      {"50x40 to twice the size", false, 50, 40, 50, 40, 100, 80, OUT_BGRA},
      {"height only", false, 100, 100, 100, 100, 100, 60, OUT_RGB24},
      {"4:4:4 width only", true, 30, 20, 30, 20, 45, 20, OUT_BGR24},
      {"104x80 picture of a 100x76 image to 50x38", false, 104, 80, 100, 76, 50, 38, OUT_RGBA},
  };
  std::mt19937 rng(testing::TestSeed());
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + FormatName(c.format));
    Picture p(c.picW, c.picH, c.is444);
    p.FillRandom(&rng);
    FakeCodec codec(c.picW, c.picH, c.is444);
    GuardedBytes out(OutputBytes(c.format, c.is444, c.outW, c.outH));
    DecodeContext ctx =
        MakeContext(&codec, c.headerW, c.headerH, c.is444, c.outW, c.outH, c.format, out.data());
    // Planar output is scaled straight into the caller's buffer: it needs no
    // memory of its own.
    if (c.format == OUT_YUV_PLANAR) base::FailAllocationAfter(0);
    Deliver(&ctx, &p);
    base::FailAllocationAfter(-1);
    EXPECT_EQ(ctx.pictureStatus, OK);
    EXPECT_TRUE(out.GuardsIntact());
    const int tw = c.is444 ? c.outW : (c.outW + 1) & ~1;
    const int th = c.is444 ? c.outH : (c.outH + 1) & ~1;
    const std::vector<uint8_t> scaled = LibyuvScaled(&p, tw, th);
    if (c.format == OUT_YUV_PLANAR) {
      EXPECT_EQ(out.bytes(), scaled);
      continue;
    }
    const size_t n = static_cast<size_t>(tw) * th;
    const size_t cn = c.is444 ? n : n / 4;
    EXPECT_EQ(out.bytes(), PortablePacked(c.format, c.is444, scaled.data(), scaled.data() + n,
                                          scaled.data() + n + cn, tw, c.outW, c.outH, 0));
  }
}

struct StatusCase {
  const char* name;
  int codecW, codecH, codecL;
  bool is444;
  int headerW, headerH, outW, outH;
  int32_t format;
  int32_t expected;
  int pictureW = 0, pictureH = 0;  // picture buffer size when not the codec's
  size_t pictureBytes = 0;         // buffer and byte count when not the planes' own
  int sizeDelta = 0;               // added to the byte count handed over
  bool noCodec = false;
  bool rgbPlanes = false;
  long failAllocationAfter = -1;
};

StatusCase Case(const char* name, int w, int h, int l, bool is444, int hw, int hh, int ow, int oh,
                int32_t format, int32_t expected) {
  StatusCase c{name, w, h, l, is444, hw, hh, ow, oh, format, expected};
  return c;
}

// Pictures the callback refuses, and output requests it cannot serve: the
// status says why and the caller's buffer stays as it was. Formats outside
// the output formats write nothing and succeed.
TEST(PictureCallback, StatusForPicturesAndRequestsItCannotServe) {
  std::vector<StatusCase> cases = {
      Case("width 0", 0, 4, 0, false, 4, 4, 4, 4, OUT_RGBA, ERR_INVALID),
      Case("height 0", 4, 0, 0, false, 4, 4, 4, 4, OUT_RGBA, ERR_INVALID),
      Case("chroma layout 2", 4, 4, 2, false, 4, 4, 4, 4, OUT_RGBA, ERR_INVALID),
      Case("chroma layout -1", 4, 4, -1, false, 4, 4, 4, 4, OUT_RGBA, ERR_INVALID),
      Case("4:4:4 picture, 4:2:0 header", 4, 4, 1, false, 4, 4, 4, 4, OUT_RGBA, ERR_CORRUPT),
      Case("4:2:0 picture, 4:4:4 header", 4, 4, 0, true, 4, 4, 4, 4, OUT_YUV_PLANAR, ERR_CORRUPT),
      Case("64 wide under a 100 wide header", 64, 76, 0, false, 100, 76, 100, 76, OUT_RGB24,
           ERR_INVALID),
      Case("shorter than the header", 100, 74, 0, false, 100, 76, 100, 76, OUT_YUV_PLANAR,
           ERR_INVALID),
      Case("4:2:0 picture of odd width", 101, 76, 0, false, 101, 76, 101, 76, OUT_RGB24,
           ERR_INVALID),
      Case("4:2:0 picture of odd height", 8, 5, 0, false, 8, 5, 8, 5, OUT_YUV_PLANAR, ERR_INVALID),
      Case("format 5", 8, 4, 0, false, 8, 4, 8, 4, 5, OK),
      Case("format 7", 8, 4, 1, true, 8, 4, 8, 4, 7, OK),
      Case("RGB planes as 4:2:0", 8, 4, 0, false, 8, 4, 8, 4, OUT_RGB24, ERR_CORRUPT),
      Case("4:2:0 source wider than 32768 to scale", 32770, 2, 0, false, 32770, 2, 100, 2,
           OUT_RGB24, ERR_INVALID),
      Case("4:4:4 source taller than 32768 to scale", 2, 32770, 1, true, 2, 32770, 2, 100,
           OUT_YUV_PLANAR, ERR_INVALID),
      Case("request wider than 65535", 4, 4, 1, true, 4, 4, 65536, 1, OUT_RGB24, ERR_INVALID),
      Case("no memory for the scaled picture", 16, 16, 0, false, 16, 16, 8, 8, OUT_RGBA,
           ERR_DECODE),
      Case("no memory for the 4:2:0 conversion", 16, 16, 0, false, 16, 16, 16, 16, OUT_RGBA,
           ERR_DECODE),
      Case("no codec", 4, 4, 0, false, 4, 4, 4, 4, OUT_RGBA, ERR_INVALID),
      Case("byte count one short", 8, 4, 0, false, 8, 4, 8, 4, OUT_RGBA, ERR_INVALID),
      Case("negative width", -8, 4, 0, false, 8, 4, 8, 4, OUT_RGBA, ERR_INVALID),
  };
  for (StatusCase& c : cases) {
    const std::string name = c.name;
    if (name == "RGB planes as 4:2:0") c.rgbPlanes = true;
    if (name.rfind("no memory", 0) == 0) c.failAllocationAfter = 0;
    if (name == "no codec") c.noCodec = true;
    if (name == "byte count one short") c.sizeDelta = -1;
    // The codec hands over (3 x W x H) / 2 bytes for any picture that is not
    // 4:4:4, more than the (W / 2) x (H / 2) chroma planes of an odd size.
    if (name.rfind("4:2:0 picture of odd", 0) == 0) {
      c.pictureBytes = 3 * static_cast<size_t>(c.codecW) * c.codecH / 2;
    }
    if (c.codecW <= 0 || c.codecH <= 0 || c.codecL < 0 || c.codecL > 1) {
      c.pictureW = 8;
      c.pictureH = 8;
    }
  }
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p(c.pictureW ? c.pictureW : c.codecW, c.pictureH ? c.pictureH : c.codecH,
              c.codecL == 1);
    if (c.pictureBytes) p.bytes = ExactBytes(c.pictureBytes);
    std::mt19937 rng(1);
    p.FillRandom(&rng);
    FakeCodec codec(c.codecW, c.codecH, c.codecL);
    const size_t outBytes = 4 * static_cast<size_t>((c.outW + 1) & ~1) * ((c.outH + 1) & ~1);
    GuardedBytes out(outBytes);
    DecodeContext ctx = MakeContext(c.noCodec ? nullptr : &codec, c.headerW, c.headerH, c.is444,
                                    c.outW, c.outH, c.format, out.data());
    ctx.rgbPlanes = c.rgbPlanes ? 1 : 0;
    base::FailAllocationAfter(c.failAllocationAfter);
    pictureCallback(&ctx, p.bytes.data(), static_cast<int32_t>(p.bytes.size()) + c.sizeDelta, 0,
                    0.0f);
    base::FailAllocationAfter(-1);
    EXPECT_EQ(ctx.pictureStatus, c.expected);
    EXPECT_TRUE(out.AllEqual(0xEE));
    EXPECT_TRUE(out.GuardsIntact());
  }
}

// Pictures of frames before the requested one, empty pictures and a null
// buffer are dropped before any codec query; the status stays.
TEST(PictureCallback, IgnoresPicturesNotAskedFor) {
  Picture p(8, 4, false);
  GuardedBytes out(8 * 4 * 4);
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    FakeCodec codec(8, 4, 0);
    DecodeContext ctx = MakeContext(&codec, 8, 4, false, 8, 4, OUT_RGBA, out.data());
    if (which == 0) ctx.isRequestedFrame = 0;
    const int32_t size = which == 1 ? 0 : static_cast<int32_t>(p.bytes.size());
    pictureCallback(&ctx, which == 2 ? nullptr : p.bytes.data(), size, 0, 0.0f);
    EXPECT_EQ(ctx.pictureStatus, kUnset);
    EXPECT_EQ(codec.controlCalls, 0);
  }
  pictureCallback(nullptr, p.bytes.data(), static_cast<int32_t>(p.bytes.size()), 0, 0.0f);
  EXPECT_TRUE(out.AllEqual(0xEE));
}

struct AlphaPixel {
  uint8_t colour, alpha, premultiplied;
};

// c x a / 255 rounded down, one lower at exact multiples (hand-worked).
const AlphaPixel kAlphaPixels[] = {
    {200, 128, 100}, {255, 254, 253}, {255, 1, 0}, {90, 0, 0}, {77, 255, 77}, {128, 128, 64},
};

// An image with an alpha plane: the colour picture, then the alpha-plane
// picture of the same frame (recordsFed odd). 4-byte formats take the alpha
// luma in byte 3, premultiplied afterwards for OUT_RGBA_PREMULTIPLIED; the
// 3-byte and planar outputs keep the colour picture's bytes.
TEST(PictureCallback, AlphaPictureMergesIntoByte3) {
  constexpr int kW = 6, kH = 2;
  Picture colour(kW, kH, false), alpha(kW, kH, false);
  colour.FillGrey();
  alpha.FillGrey();
  for (int r = 0; r < kH; ++r) {
    for (int x = 0; x < kW; ++x) {
      colour.y()[r * kW + x] = kAlphaPixels[x].colour;
      alpha.y()[r * kW + x] = kAlphaPixels[x].alpha;
    }
  }
  std::memset(alpha.u(), 0, 2 * alpha.chromaSize());  // chroma of a luma-only picture: junk
  for (int32_t hasAlpha : {1, 4}) {
    for (int32_t format :
         {OUT_RGBA, OUT_BGRA, OUT_RGBA_PREMULTIPLIED, OUT_RGB24, OUT_BGR24, OUT_YUV_PLANAR}) {
      SCOPED_TRACE(std::string(FormatName(format)) + " hasAlpha " + std::to_string(hasAlpha));
      FakeCodec codec(kW, kH, 0);
      GuardedBytes out(OutputBytes(format, false, kW, kH));
      DecodeContext ctx = MakeContext(&codec, kW, kH, false, kW, kH, format, out.data());
      ctx.fullRange = 1;
      ctx.hasAlpha = hasAlpha;
      ctx.recordsFed = 2;  // the second frame's colour record
      Deliver(&ctx, &colour);
      ASSERT_EQ(ctx.pictureStatus, OK);
      const std::vector<uint8_t> afterColour = out.bytes();
      ctx.recordsFed = 3;
      ctx.pictureStatus = kUnset;
      Deliver(&ctx, &alpha);
      EXPECT_EQ(ctx.pictureStatus, OK);
      EXPECT_TRUE(out.GuardsIntact());
      if (format == OUT_RGB24 || format == OUT_BGR24 || format == OUT_YUV_PLANAR) {
        EXPECT_EQ(out.bytes(), afterColour);
        continue;
      }
      for (int i = 0; i < kW * kH; ++i) {
        const AlphaPixel& px = kAlphaPixels[i % kW];
        const uint8_t want = format == OUT_RGBA_PREMULTIPLIED ? px.premultiplied : px.colour;
        EXPECT_EQ(out[4 * i + 0], want) << i;
        EXPECT_EQ(out[4 * i + 1], want) << i;
        EXPECT_EQ(out[4 * i + 2], want) << i;
        EXPECT_EQ(out[4 * i + 3], px.alpha) << i;
      }
    }
  }
}

// An image without alpha plane treats every picture as a colour picture,
// whatever the record count.
TEST(PictureCallback, WithoutAlphaPlaneAnOddRecordCountIsAColourPicture) {
  Picture p(4, 2, true);
  p.FillGrey();
  FakeCodec codec(4, 2, 1);
  GuardedBytes out(4 * 2 * 4);
  DecodeContext ctx = MakeContext(&codec, 4, 2, true, 4, 2, OUT_RGBA, out.data());
  ctx.fullRange = 1;
  ctx.recordsFed = 1;
  Deliver(&ctx, &p);
  EXPECT_EQ(ctx.pictureStatus, OK);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[4 * i], p.y()[i]);
    EXPECT_EQ(out[4 * i + 3], 255);
  }
}

// The alpha-plane picture of a scaled request is scaled like the colour
// picture: byte 3 holds libyuv's scaled alpha luma.
TEST(PictureCallback, ScaledAlphaPictureIsScaledLikeTheColourPicture) {
  std::mt19937 rng(testing::TestSeed());
  for (bool is444 : {false, true}) {
    SCOPED_TRACE(is444 ? "4:4:4" : "4:2:0");
    Picture colour(16, 12, is444), alpha(16, 12, is444);
    colour.FillRandom(&rng);
    alpha.FillRandom(&rng);
    FakeCodec codec(16, 12, is444);
    GuardedBytes out(7 * 5 * 4);
    DecodeContext ctx = MakeContext(&codec, 16, 12, is444, 7, 5, OUT_BGRA, out.data());
    ctx.hasAlpha = 1;
    Deliver(&ctx, &colour);
    ASSERT_EQ(ctx.pictureStatus, OK);
    ctx.recordsFed = 1;
    Deliver(&ctx, &alpha);
    ASSERT_EQ(ctx.pictureStatus, OK);
    const int tw = is444 ? 7 : 8;
    const int th = is444 ? 5 : 6;
    const std::vector<uint8_t> scaledAlpha = LibyuvScaled(&alpha, tw, th);
    const std::vector<uint8_t> scaledColour = LibyuvScaled(&colour, tw, th);
    const size_t n = static_cast<size_t>(tw) * th, cn = is444 ? n : n / 4;
    const std::vector<uint8_t> bgra =
        PortablePacked(OUT_BGRA, is444, scaledColour.data(), scaledColour.data() + n,
                       scaledColour.data() + n + cn, tw, 7, 5, 0);
    for (int r = 0; r < 5; ++r) {
      for (int x = 0; x < 7; ++x) {
        const size_t i = static_cast<size_t>(r) * 7 + x;
        EXPECT_EQ(out[4 * i + 3], scaledAlpha[r * tw + x]) << r << "," << x;
        EXPECT_EQ(out[4 * i], bgra[4 * i]) << r << "," << x;
      }
    }
  }
}

// Images whose planes hold R, G, B (4:4:4) are packed from the planes at the
// picture's own stride, in order or reversed, and take an alpha picture.
TEST(PictureCallback, RgbPlanesPackAtThePictureStride) {
  std::mt19937 rng(testing::TestSeed());
  Picture p(9, 6, true), alpha(9, 6, true);
  p.FillRandom(&rng);
  alpha.FillRandom(&rng);
  for (int32_t format : {OUT_RGB24, OUT_BGR24, OUT_RGBA, OUT_BGRA}) {
    SCOPED_TRACE(FormatName(format));
    const int bpp = BytesPerPixel(format);
    const bool reversed = format == OUT_BGR24 || format == OUT_BGRA;
    FakeCodec codec(9, 6, 1);
    GuardedBytes out(7 * 5 * bpp);
    DecodeContext ctx = MakeContext(&codec, 7, 5, true, 7, 5, format, out.data());
    ctx.rgbPlanes = 1;
    ctx.hasAlpha = 1;
    Deliver(&ctx, &p);
    ASSERT_EQ(ctx.pictureStatus, OK);
    ctx.recordsFed = 1;
    Deliver(&ctx, &alpha);
    ASSERT_EQ(ctx.pictureStatus, OK);
    EXPECT_TRUE(out.GuardsIntact());
    for (int r = 0; r < 5; ++r) {
      for (int x = 0; x < 7; ++x) {
        const uint8_t* px = out.data() + (r * 7 + x) * bpp;
        const int at = r * 9 + x;
        EXPECT_EQ(px[0], reversed ? p.v()[at] : p.y()[at]);
        EXPECT_EQ(px[1], p.u()[at]);
        EXPECT_EQ(px[2], reversed ? p.y()[at] : p.v()[at]);
        if (bpp == 4) {
          EXPECT_EQ(px[3], alpha.y()[at]);
        }
      }
    }
  }
}

// A picture's planes copied into rows of their own, wider strides with
// random padding, as a decoder's frame holds them.
struct StridedPicture {
  StridedPicture(Picture* p, std::mt19937* rng)
      : strides{p->width + 5, p->chromaWidth + 3, p->chromaWidth + 11} {
    const uint8_t* src[3] = {p->y(), p->u(), p->v()};
    const int widths[3] = {p->width, p->chromaWidth, p->chromaWidth};
    const int heights[3] = {p->height, p->chromaHeight, p->chromaHeight};
    for (int c = 0; c < 3; ++c) {
      rows.push_back(
          testing::CopyAtStride(src[c], widths[c], heights[c], widths[c], strides[c], rng));
    }
    picture = {{rows[0].data(), rows[1].data(), rows[2].data(), strides[0], strides[1], strides[2]},
               p->width,
               p->height,
               p->is444 ? 1 : 0};
  }
  int32_t strides[3];
  std::vector<ExactBytes> rows;
  PlanePicture picture;
};

// The context's own codec hands over its planes in place: every format, at
// the image size and scaled, colour, RGB planes and alpha pictures, gives
// the bytes of the same picture handed over in a packed buffer.
TEST(PictureSink, InPlacePlanesGiveTheBytesOfThePackedPicture) {
  struct Case {
    const char* name;
    bool is444;
    int picW, picH, headerW, headerH;
    int32_t rgbPlanes;
  };
  const Case cases[] = {
      {"4:2:0 101x75 image, 102x76 picture", false, 102, 76, 101, 75, 0},
      {"4:4:4 7x5 image, 9x6 picture", true, 9, 6, 7, 5, 0},
      {"4:4:4 RGB planes", true, 9, 6, 7, 5, 1},
  };
  std::mt19937 rng(testing::TestSeed());
  for (const Case& c : cases) {
    Picture colour(c.picW, c.picH, c.is444), alpha(c.picW, c.picH, c.is444);
    colour.FillRandom(&rng);
    alpha.FillRandom(&rng);
    StridedPicture inPlaceColour(&colour, &rng), inPlaceAlpha(&alpha, &rng);
    for (int32_t format :
         {OUT_YUV_PLANAR, OUT_RGB24, OUT_BGR24, OUT_RGBA, OUT_BGRA, OUT_RGBA_PREMULTIPLIED}) {
      for (const auto& [outW, outH] : {std::pair{c.headerW, c.headerH}, std::pair{5, 3}}) {
        SCOPED_TRACE(std::string(c.name) + ", " + FormatName(format) + " at " +
                     std::to_string(outW) + "x" + std::to_string(outH));
        FakeCodec codec(c.picW, c.picH, c.is444 ? 1 : 0);
        const size_t bytes = OutputBytes(format, c.is444, outW, outH);
        GuardedBytes packed(bytes), inPlace(bytes);
        DecodeContext a =
            MakeContext(&codec, c.headerW, c.headerH, c.is444, outW, outH, format, packed.data());
        DecodeContext b =
            MakeContext(&codec, c.headerW, c.headerH, c.is444, outW, outH, format, inPlace.data());
        for (DecodeContext* ctx : {&a, &b}) {
          ctx->rgbPlanes = c.rgbPlanes;
          ctx->fullRange = 1;
          ctx->hasAlpha = 1;
        }
        Deliver(&a, &colour);
        pictureSink(&b, inPlaceColour.picture, 0);
        ASSERT_EQ(a.pictureStatus, OK);
        ASSERT_EQ(b.pictureStatus, OK);
        a.recordsFed = b.recordsFed = 1;  // the alpha record of the frame
        a.pictureStatus = b.pictureStatus = kUnset;
        Deliver(&a, &alpha);
        pictureSink(&b, inPlaceAlpha.picture, 0);
        EXPECT_EQ(a.pictureStatus, OK);
        EXPECT_EQ(b.pictureStatus, OK);
        EXPECT_EQ(inPlace.bytes(), packed.bytes());
        EXPECT_TRUE(inPlace.GuardsIntact());
      }
    }
  }
}

// The in-place picture gets the buffer picture's verdicts.
TEST(PictureSink, RefusesWhatTheBufferPathRefuses) {
  std::mt19937 rng(testing::TestSeed());
  Picture p(8, 6, false);
  p.FillRandom(&rng);
  StridedPicture strided(&p, &rng);
  struct Case {
    const char* name;
    int headerW, headerH;
    bool header444;
    int32_t width, height;
    int32_t status;
  };
  const Case cases[] = {
      {"header larger than the picture", 10, 6, false, 8, 6, ERR_INVALID},
      {"4:4:4 header, 4:2:0 picture", 8, 6, true, 8, 6, ERR_CORRUPT},
      {"odd 4:2:0 picture", 7, 5, false, 7, 5, ERR_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedBytes out(OutputBytes(OUT_RGBA, false, c.headerW, c.headerH));
    DecodeContext ctx = MakeContext(nullptr, c.headerW, c.headerH, c.header444, c.headerW,
                                    c.headerH, OUT_RGBA, out.data());
    PlanePicture picture = strided.picture;
    picture.width = c.width;
    picture.height = c.height;
    const std::vector<uint8_t> before = out.bytes();
    pictureSink(&ctx, picture, 0);
    EXPECT_EQ(ctx.pictureStatus, c.status);
    EXPECT_EQ(ctx.picturesDelivered, 1);
    EXPECT_EQ(out.bytes(), before);
  }
  // Another record's picture is not taken at all.
  GuardedBytes out(OutputBytes(OUT_RGBA, false, 8, 6));
  DecodeContext ctx = MakeContext(nullptr, 8, 6, false, 8, 6, OUT_RGBA, out.data());
  ctx.recordTag = 2;
  pictureSink(&ctx, strided.picture, 1);
  EXPECT_EQ(ctx.pictureStatus, kUnset);
  EXPECT_EQ(ctx.picturesDelivered, 0);
}

}  // namespace
}  // namespace vellum
