// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// libvellumEncoder through its C interface, as a host links it: files it
// writes are decoded by libvellumDecoder and compared with the pixels given;
// the calls' refusals and their reasons.
#include <gtest/gtest.h>
#include <vellum/vellumDecoder.h>
#include <vellum/vellumEncoder.h>

#include <string>
#include <vector>

// Encodes generated pixels through the C interface, collects the file in a vector through a write
// callback, and decodes it again to compare pixels, delays and header. An encoder is used in a
// fixed order: options are initialised, the encoder is created, info records are added, then
// frames, then it is finished once and destroyed. Steps out of that order are tried on purpose and
// must return an order error. Pattern makes the input, Tight removes its row gaps, and Decode
// gathers what the decoder returns.
extern "C" int32_t EncoderHeaderFromC(void);  // encoder_header_c.c

namespace {

// Write callback for vellumEncoderFinish, with a byte vector as `user`. It appends, so the output
// may arrive in any number of pieces, and it returns 0 to report success.
int32_t Append(void* user, const uint8_t* data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), data, data + size);
  return 0;
}

// Write callback that fails at once; its nonzero return must come out of vellumEncoderFinish as
// VELLUM_ENC_ERR_WRITE.
int32_t Refuse(void*, const uint8_t*, size_t) {
  return 1;
}

// Pixels that differ everywhere, in rows of `stride` bytes (gaps filled with
// 0xEE, which must not matter).
std::vector<uint8_t> Pattern(int width, int height, int channels, int stride, int seed) {
  // `stride` must be at least width * channels, or the loops below would write into the next row
  // and past the end. For 15 pixels of 4 channels and stride 65, 60 bytes are set and 5 keep the
  // filler.
  std::vector<uint8_t> p(size_t(stride) * height, 0xEE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * channels; ++x) {
      // `x` counts bytes, not pixels, so the channels of one pixel differ too. The sum wraps
      // modulo 256; x = 2, y = 3, seed = 1 gives 74 + 33 + 53 + 6 = 166.
      p[size_t(y) * stride + x] = uint8_t(x * 37 + y * 11 + seed * 53 + (x * y) % 7);
    }
  }
  return p;
}

// Copies the first width * channels bytes of each row and skips the rest of the stride, which
// gives the gapless layout of the buffers Decode fills.
std::vector<uint8_t> Tight(const std::vector<uint8_t>& p, int width, int height, int channels,
                           int stride) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y) {
    out.insert(out.end(), p.begin() + long(y) * stride,
               p.begin() + long(y) * stride + width * channels);
  }
  return out;
}

struct Decoded {
  HeaderInfo header{};
  std::vector<std::vector<uint8_t>> frames;
  std::vector<int32_t> delays;
};

// Decodes as many frames as the header announces, each into a buffer of its own. The checks are
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value, so a
// failure is recorded and the function goes on.
Decoded Decode(const std::vector<uint8_t>& file, int width, int height, int32_t format,
               int channels) {
  Decoded d;
  auto size = int32_t(file.size());
  EXPECT_EQ(vellumParseHeader(file.data(), size, &d.header), VELLUM_OK);
  void* dec = vellumDecCreate(file.data(), size);
  EXPECT_NE(dec, nullptr);
  // A failed create does not leave the function, so the loop condition has to keep a null decoder
  // away from the decode call.
  for (int32_t k = 0; dec != nullptr && k < d.header.frameCount; ++k) {
    std::vector<uint8_t> out(size_t(width) * height * channels);
    OutputBuffer request{out.data(), 0, width, height, format, 0};
    EXPECT_EQ(vellumDecodeImage(dec, file.data(), size, k, &request), VELLUM_OK);
    d.frames.push_back(out);
    // The delay is read from the request after the call, as the decoder reports it there.
    d.delays.push_back(request.delayTime);
  }
  vellumDecDestroy(dec);
  return d;
}

TEST(EncoderLibrary, LosslessStillsComeBackExactly) {
  struct Case {
    int width, height, channels;
  };
  // No side is a multiple of 8, while HEVC codes pictures in blocks of at least 8 x 8, so padding
  // has to be added and cut off again without touching a visible pixel.
  for (const Case& c : {Case{1, 1, 3}, Case{15, 9, 4}, Case{33, 20, 3}, Case{70, 18, 4}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Five extra bytes per row, so an encoder that ignored the stride would shear the picture.
    int stride = c.width * c.channels + 5;
    std::vector<uint8_t> pixels = Pattern(c.width, c.height, c.channels, stride, 1);
    VellumEncodeOptions options;
    vellumEncodeOptionsInit(&options);
    options.lossless = 1;
    VellumEncoder* enc = nullptr;
    ASSERT_EQ(vellumEncoderCreate(&options, c.width, c.height, &enc), VELLUM_ENC_OK);
    int32_t format = c.channels == 4 ? VELLUM_PIXELS_RGBA : VELLUM_PIXELS_RGB24;
    ASSERT_EQ(vellumEncoderAddFrame(enc, pixels.data(), stride, format, 0), VELLUM_ENC_OK)
        << vellumEncoderLastError(enc);
    std::vector<uint8_t> file;
    ASSERT_EQ(vellumEncoderFinish(enc, Append, &file), VELLUM_ENC_OK)
        << vellumEncoderLastError(enc);
    vellumEncoderDestroy(enc);
    Decoded d = Decode(file, c.width, c.height,
                       c.channels == 4 ? VELLUM_OUT_RGBA : VELLUM_OUT_RGB24, c.channels);
    EXPECT_EQ(d.header.imageType, c.channels == 4 ? 1 : 0);
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_TRUE(d.frames[0] == Tight(pixels, c.width, c.height, c.channels, stride));
  }
}

TEST(EncoderLibrary, AnimationKeepsFramesDelaysAndInfoRecords) {
  const int w = 40;
  const int h = 24;
  VellumEncodeOptions options;
  vellumEncodeOptionsInit(&options);
  options.lossless = 1;
  VellumEncoder* enc = nullptr;
  ASSERT_EQ(vellumEncoderCreate(&options, w, h, &enc), VELLUM_ENC_OK);
  const uint8_t exif[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
  ASSERT_EQ(vellumEncoderAddInfo(enc, VELLUM_TAG_EXIF, exif, sizeof exif), VELLUM_ENC_OK);
  // The same tag a second time is refused, and the first record must survive, as the lookup at the
  // end of the test shows.
  EXPECT_EQ(vellumEncoderAddInfo(enc, VELLUM_TAG_EXIF, exif, sizeof exif), VELLUM_ENC_ERR_LIMIT);
  std::vector<std::vector<uint8_t>> given;
  const int32_t delays[] = {5, 0, 250};
  for (int k = 0; k < 3; ++k) {
    // The first frame RGBA, the others RGB24: opaque in an image with alpha.
    int channels = k == 0 ? 4 : 3;
    std::vector<uint8_t> p = Pattern(w, h, channels, w * channels, k);
    ASSERT_EQ(vellumEncoderAddFrame(enc, p.data(), w * channels,
                                    k == 0 ? VELLUM_PIXELS_RGBA : VELLUM_PIXELS_RGB24, delays[k]),
              VELLUM_ENC_OK)
        << vellumEncoderLastError(enc);
    // The expected RGBA pixels: pixel i starts at byte i * channels of the source, and alpha comes
    // from the source only where it has four channels.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) {
      for (int c = 0; c < 3; ++c) rgba.push_back(p[size_t(i) * channels + c]);
      rgba.push_back(channels == 4 ? p[size_t(i) * 4 + 3] : 255);
    }
    given.push_back(rgba);
  }
  // Info records are accepted only until the first frame has been added.
  EXPECT_EQ(vellumEncoderAddInfo(enc, VELLUM_TAG_XMP, exif, sizeof exif), VELLUM_ENC_ERR_ORDER);
  std::vector<uint8_t> file;
  ASSERT_EQ(vellumEncoderFinish(enc, Append, &file), VELLUM_ENC_OK) << vellumEncoderLastError(enc);
  // A finished encoder takes neither another frame nor a second finish.
  std::vector<uint8_t> more(size_t(w) * h * 3);
  EXPECT_EQ(vellumEncoderAddFrame(enc, more.data(), w * 3, VELLUM_PIXELS_RGB24, 0),
            VELLUM_ENC_ERR_ORDER);
  EXPECT_EQ(vellumEncoderFinish(enc, Append, &file), VELLUM_ENC_ERR_ORDER);
  vellumEncoderDestroy(enc);

  Decoded d = Decode(file, w, h, VELLUM_OUT_RGBA, 4);
  EXPECT_EQ(d.header.imageType, 4);  // animated with alpha
  ASSERT_EQ(d.frames.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(d.frames[size_t(k)] == given[size_t(k)]);
    EXPECT_EQ(d.delays[size_t(k)], delays[k]);
  }
  void* dec = vellumDecCreate(file.data(), int32_t(file.size()));
  uint8_t* body = nullptr;
  int32_t size = 0;
  ASSERT_EQ(vellumGetAdditionalInfo(dec, file.data(), int32_t(file.size()), VELLUM_TAG_EXIF, &body,
                                    &size),
            VELLUM_OK);
  EXPECT_EQ(std::vector<uint8_t>(body, body + size), std::vector<uint8_t>(exif, exif + sizeof exif));
  vellumDecDestroy(dec);
}

TEST(EncoderLibrary, QualityMapsToLibx265sScale) {
  // The results fit (100 - quality) * 51 / 100, rounded: 57 gives 21.93 and so 22. A quality of -1
  // selects the same value as 57.
  EXPECT_EQ(vellumEncoderCrfForQuality(-1), 22);
  EXPECT_EQ(vellumEncoderCrfForQuality(57), 22);
  EXPECT_EQ(vellumEncoderCrfForQuality(100), 0);
  EXPECT_EQ(vellumEncoderCrfForQuality(0), 51);
  EXPECT_EQ(vellumEncoderCrfForQuality(90), 5);  // 5.1
  // Outside the range the result is -1, which cannot be mistaken for a CRF.
  EXPECT_EQ(vellumEncoderCrfForQuality(101), -1);
  // Higher quality, more bytes and less error.
  const int w = 64;
  const int h = 48;
  std::vector<uint8_t> p = Pattern(w, h, 3, w * 3, 4);
  auto encode = [&](int32_t quality) {
    VellumEncodeOptions options;
    vellumEncodeOptionsInit(&options);
    options.quality = quality;
    // Full chroma resolution, so that the error measured below does not include the loss from
    // subsampling.
    options.chroma = 444;
    VellumEncoder* enc = nullptr;
    EXPECT_EQ(vellumEncoderCreate(&options, w, h, &enc), VELLUM_ENC_OK);
    EXPECT_EQ(vellumEncoderAddFrame(enc, p.data(), w * 3, VELLUM_PIXELS_RGB24, 0), VELLUM_ENC_OK);
    std::vector<uint8_t> file;
    EXPECT_EQ(vellumEncoderFinish(enc, Append, &file), VELLUM_ENC_OK);
    vellumEncoderDestroy(enc);
    return file;
  };
  auto error = [&](const std::vector<uint8_t>& file) {
    // at() throws if Decode returned no frame, where indexing would be undefined.
    std::vector<uint8_t> out = Decode(file, w, h, VELLUM_OUT_RGB24, 3).frames.at(0);
    double sum = 0;
    for (size_t i = 0; i < out.size(); ++i) sum += (double(out[i]) - p[i]) * (double(out[i]) - p[i]);
    return sum;
  };
  std::vector<uint8_t> low = encode(20);
  std::vector<uint8_t> high = encode(90);
  EXPECT_GT(high.size(), low.size());
  EXPECT_LT(error(high), error(low));
}

TEST(EncoderLibrary, RefusalsSayWhy) {
  VellumEncodeOptions options;
  vellumEncodeOptionsInit(&options);
  // A non-null marker that is never dereferenced: the first refused create must replace it with
  // nullptr.
  VellumEncoder* enc = reinterpret_cast<VellumEncoder*>(1);
  struct Case {
    VellumEncodeOptions options;
    int32_t width, height;
    const char* says;
  };
  // Copies of the defaults with one field spoiled in each, so the message must name that field's
  // value.
  VellumEncodeOptions bad_quality = options, bad_chroma = options, loop = options,
                      bad_crf = options;
  bad_quality.quality = 101;
  bad_chroma.chroma = 422;
  loop.loopCount = 3;
  bad_crf.crf = 52;
  const Case cases[] = {{bad_quality, 8, 8, "quality 101"},
                        {bad_chroma, 8, 8, "chroma 422"},
                        {loop, 8, 8, "repeats forever"},
                        {bad_crf, 8, 8, "CRF 52"},
                        {options, 0, 8, "0x8"},
                        {options, 65536, 8, "65536x8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(vellumEncoderCreate(&c.options, c.width, c.height, &enc), VELLUM_ENC_ERR_ARGUMENT);
    EXPECT_EQ(enc, nullptr);
    // A refused create leaves no encoder to ask, so its reason is read with a null handle.
    EXPECT_NE(std::string(vellumEncoderLastError(nullptr)).find(c.says), std::string::npos)
        << vellumEncoderLastError(nullptr);
  }
  // One encoder takes all the refused calls that follow and must still accept a correct frame
  // afterwards.
  ASSERT_EQ(vellumEncoderCreate(&options, 16, 16, &enc), VELLUM_ENC_OK);
  std::vector<uint8_t> rgb(16 * 16 * 3, 100);
  const uint8_t body[1] = {1};
  EXPECT_EQ(vellumEncoderAddInfo(enc, 0xFFE0, body, 1), VELLUM_ENC_ERR_ARGUMENT);
  EXPECT_EQ(vellumEncoderAddInfo(enc, 0x1234, body, 0), VELLUM_ENC_ERR_ARGUMENT);
  std::vector<uint8_t> big(65536, 1);
  // One byte more than the 65535 a record body may have.
  EXPECT_EQ(vellumEncoderAddInfo(enc, 0x1234, big.data(), 65536), VELLUM_ENC_ERR_ARGUMENT);
  EXPECT_EQ(vellumEncoderFinish(enc, Append, &big), VELLUM_ENC_ERR_ORDER);  // no frame yet
  // A row of 16 RGB24 pixels takes 48 bytes, so 47 is one too few.
  EXPECT_EQ(vellumEncoderAddFrame(enc, rgb.data(), 47, VELLUM_PIXELS_RGB24, 0),
            VELLUM_ENC_ERR_ARGUMENT);
  EXPECT_NE(std::string(vellumEncoderLastError(enc)).find("stride (47)"), std::string::npos);
  EXPECT_EQ(vellumEncoderAddFrame(enc, rgb.data(), 48, 7, 0), VELLUM_ENC_ERR_ARGUMENT);
  // The container stores delays in 16 bits, and 70000 does not fit.
  EXPECT_EQ(vellumEncoderAddFrame(enc, rgb.data(), 48, VELLUM_PIXELS_RGB24, 70000),
            VELLUM_ENC_ERR_ARGUMENT);
  ASSERT_EQ(vellumEncoderAddFrame(enc, rgb.data(), 48, VELLUM_PIXELS_RGB24, 0), VELLUM_ENC_OK);
  std::vector<uint8_t> rgba(16 * 16 * 4, 100);
  // The first frame settles whether the image has alpha. RGB24 after RGBA can be made opaque, as
  // in the animation test, but RGBA after RGB24 is refused.
  EXPECT_EQ(vellumEncoderAddFrame(enc, rgba.data(), 64, VELLUM_PIXELS_RGBA, 0),
            VELLUM_ENC_ERR_ARGUMENT);
  EXPECT_NE(std::string(vellumEncoderLastError(enc)).find("first frame was RGB24"),
            std::string::npos);
  EXPECT_EQ(vellumEncoderFinish(enc, Refuse, nullptr), VELLUM_ENC_ERR_WRITE);
  EXPECT_NE(std::string(vellumEncoderLastError(enc)), "");
  vellumEncoderDestroy(enc);
  vellumEncoderDestroy(nullptr);
}

TEST(EncoderLibrary, HeaderIsPlainC) {
  // The C function returns the CRF of the default quality, so 22 shows that the header compiles as
  // C and that the initialiser works from there.
  EXPECT_EQ(EncoderHeaderFromC(), 22);
}

}  // namespace
