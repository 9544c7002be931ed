// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The C interface of libvellumEncoder over ImageEncoder. No exception leaves
// it: every call catches what the C++ side may throw (allocation failure).
#include <x265.h>

#include <new>
#include <string>

#include "encode/image_encoder.h"
#include "encode/lossless_settings.h"
#include "vellum/vellumEncoder.h"

// Wraps the C++ ImageEncoder in C calls around a handle that owns the encoder and the text of its
// last failure. Create checks the options, turns them into an ImagePlan and makes the handle; info
// records come next, then frames, and Finish passes the output to the caller's write function. A
// call that fails on a handle returns a code and leaves its reason there for
// vellumEncoderLastError. A failed create has no handle, so its reason goes into a string kept per
// thread.
struct VellumEncoder {
  std::unique_ptr<vellum::tools::ImageEncoder> encoder;
  std::string error;
};

namespace {

// Another thread's failed create cannot replace this text, so it has to be read on the thread that
// made the call.
thread_local std::string create_error;

// Stores the reason and hands the code back, so callers record and return in one statement. It
// writes through enc, so their null check has to come first.
int32_t Fail(VellumEncoder* enc, int32_t code, std::string why) {
  enc->error = std::move(why);
  return code;
}

}  // namespace

extern "C" {

// In quality and crf, -1 means not given, because 0 is a valid value for both. The defaults set
// here pass the option checks in vellumEncoderCreate.
void vellumEncodeOptionsInit(VellumEncodeOptions* options) {
  if (options == nullptr) {
    return;
  }
  options->quality = -1;
  options->crf = -1;
  options->lossless = 0;
  options->chroma = 420;
  options->loopCount = 0;
}

// The default is put in before the range check, so -1 yields a CRF, while -2 or 101 yields -1.
int32_t vellumEncoderCrfForQuality(int32_t quality) {
  if (quality == -1) {
    quality = vellum::tools::kDefaultQuality;
  }
  if (quality < 0 || quality > 100) {
    return -1;
  }
  return vellum::tools::CrfForQuality(quality);
}

// *out becomes null before the options are checked, so a refusal cannot leave an old handle in it.
// A null out returns without touching create_error.
int32_t vellumEncoderCreate(const VellumEncodeOptions* options, int32_t width, int32_t height,
                            VellumEncoder** out) {
  if (out == nullptr) {
    return VELLUM_ENC_ERR_ARGUMENT;
  }
  *out = nullptr;
  auto refuse = [](std::string why) {
    create_error = std::move(why);
    return VELLUM_ENC_ERR_ARGUMENT;
  };
  if (options == nullptr) {
    return refuse("no options");
  }
  if (options->quality != -1 && (options->quality < 0 || options->quality > 100)) {
    return refuse("quality " + std::to_string(options->quality) + ": it runs from 0 to 100");
  }
  if (options->crf != -1 && (options->crf < 0 || options->crf > 51)) {
    return refuse("CRF " + std::to_string(options->crf) + ": it runs from 0 to 51");
  }
  if (options->lossless != 0 && options->lossless != 1) {
    return refuse("lossless is 0 or 1");
  }
  if (options->chroma != 420 && options->chroma != 444) {
    return refuse("chroma " + std::to_string(options->chroma) + ": it is 420 or 444");
  }
  if (options->loopCount != 0) {
    return refuse("loop count " + std::to_string(options->loopCount) +
                  ": a VELLUM animation repeats forever, the file holds no loop count");
  }
  // Tested while still signed: after the cast to uint32_t below, -1 would read as 4294967295.
  if (width < 1 || height < 1) {
    return refuse("the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                  "; a VELLUM image is 1 to 65535 pixels in each direction");
  }
  try {
    vellum::tools::ImagePlan plan;
    plan.width = static_cast<uint32_t>(width);
    plan.height = static_cast<uint32_t>(height);
    // A given crf wins over quality; with both at -1, kDefaultQuality decides. The checks above
    // stop an out-of-range quality, whose conversion would give -1.
    plan.crf = options->crf != -1 ? options->crf : vellumEncoderCrfForQuality(options->quality);
    plan.chroma444 = options->chroma == 444;
    if (options->lossless == 1) {
      // Comes after the crf and chroma assignments, which would otherwise overwrite what it sets
      // in the plan.
      vellum::tools::ApplyLossless(&plan);
    }
    std::string why;
    auto encoder = vellum::tools::ImageEncoder::Create(plan, &why);
    if (!encoder) {
      return refuse(why);
    }
    // If this allocation throws, the unique_ptr still owns the encoder and frees it, and *out
    // stays null.
    auto* enc = new VellumEncoder;
    enc->encoder = std::move(encoder);
    *out = enc;
    create_error.clear();
    return VELLUM_ENC_OK;
  } catch (const std::bad_alloc&) {
    create_error = "out of memory";
    return VELLUM_ENC_ERR_MEMORY;
  }
}

int32_t vellumEncoderAddInfo(VellumEncoder* enc, int32_t tag, const uint8_t* data, int32_t size) {
  if (enc == nullptr) {
    return VELLUM_ENC_ERR_ARGUMENT;
  }
  // The tag is checked as int32_t before it is narrowed: 65536 would become 0 in a uint16_t.
  if (data == nullptr || tag < 0 || tag > 0xFFFF || size < 1 || size > VELLUM_MAX_INFO_BYTES ||
      tag == 0xFFE0) {
    return Fail(enc, VELLUM_ENC_ERR_ARGUMENT,
                "an info record needs data of 1 to 65535 bytes and a tag of 0 to 0xFFFF other "
                "than 0xFFE0");
  }
  try {
    if (enc->encoder->Frames() != 0 || enc->encoder->Finished()) {
      return Fail(enc, VELLUM_ENC_ERR_ORDER, "info records go before the first frame");
    }
    bool limit = false;
    std::string why;
    if (!enc->encoder->AddInfo(static_cast<uint16_t>(tag),
                               {data, static_cast<size_t>(size)}, &limit, &why)) {
      return Fail(enc, limit ? VELLUM_ENC_ERR_LIMIT : VELLUM_ENC_ERR_ARGUMENT, why);
    }
    enc->error.clear();
    return VELLUM_ENC_OK;
  } catch (const std::bad_alloc&) {
    return Fail(enc, VELLUM_ENC_ERR_MEMORY, "out of memory");
  }
}

int32_t vellumEncoderAddFrame(VellumEncoder* enc, const uint8_t* pixels, int32_t stride,
                              int32_t format, int32_t delay) {
  if (enc == nullptr) {
    return VELLUM_ENC_ERR_ARGUMENT;
  }
  try {
    if (enc->encoder->Finished()) {
      return Fail(enc, VELLUM_ENC_ERR_ORDER, "the image is finished and takes no more frames");
    }
    if (format != VELLUM_PIXELS_RGB24 && format != VELLUM_PIXELS_RGBA) {
      return Fail(enc, VELLUM_ENC_ERR_ARGUMENT,
                  "pixel format " + std::to_string(format) + ": it is 0 (RGB24) or 1 (RGBA)");
    }
    if (delay < 0 || delay > 0xFFFF) {
      return Fail(enc, VELLUM_ENC_ERR_ARGUMENT,
                  "delay " + std::to_string(delay) + ": it runs from 0 to 65535 (1/100 s)");
    }
    vellum::tools::PixelRows rows;
    rows.bytes_per_pixel = format == VELLUM_PIXELS_RGBA ? 4 : 3;
    // The plan's size is the encoder's: frames always have it.
    auto width = static_cast<uint32_t>(enc->encoder->Width());
    auto height = static_cast<uint32_t>(enc->encoder->Height());
    uint64_t row_bytes = uint64_t{width} * rows.bytes_per_pixel;
    // The sign test comes before the cast, which would turn a negative stride into a huge one that
    // passes. A row of 100 RGBA pixels needs 400 bytes: a stride of 399 is refused, 416 with
    // padding is taken. The buffer's length is not an argument, so the caller must provide height
    // rows at this stride.
    if (pixels == nullptr || stride < 0 || static_cast<uint64_t>(stride) < row_bytes) {
      return Fail(enc, VELLUM_ENC_ERR_ARGUMENT,
                  "the pixels are missing or the stride (" + std::to_string(stride) +
                      ") is less than a row's " + std::to_string(row_bytes) + " bytes");
    }
    rows.data = pixels;
    rows.stride = static_cast<size_t>(stride);
    rows.width = width;
    rows.height = height;
    bool with_alpha = format == VELLUM_PIXELS_RGBA;
    // RGBA after an RGB24 start is refused here, while RGB24 after an RGBA start goes on to
    // AddFrame with with_alpha false.
    if (enc->encoder->Frames() != 0 && with_alpha && !enc->encoder->HasAlpha()) {
      return Fail(enc, VELLUM_ENC_ERR_ARGUMENT,
                  "frame " + std::to_string(enc->encoder->Frames()) +
                      " is RGBA, the first frame was RGB24: an image with alpha starts with an "
                      "RGBA frame");
    }
    bool limit = false;
    std::string why;
    if (!enc->encoder->AddFrame(rows, with_alpha, static_cast<uint16_t>(delay), &limit, &why)) {
      return Fail(enc, limit ? VELLUM_ENC_ERR_LIMIT : VELLUM_ENC_ERR_ENCODER, why);
    }
    enc->error.clear();
    return VELLUM_ENC_OK;
  } catch (const std::bad_alloc&) {
    return Fail(enc, VELLUM_ENC_ERR_MEMORY, "out of memory");
  }
}

int32_t vellumEncoderFinish(VellumEncoder* enc,
                            int32_t (*write)(void* user, const uint8_t* data, size_t size),
                            void* user) {
  if (enc == nullptr) {
    return VELLUM_ENC_ERR_ARGUMENT;
  }
  if (write == nullptr) {
    return Fail(enc, VELLUM_ENC_ERR_ARGUMENT, "no write function");
  }
  try {
    if (enc->encoder->Finished() || enc->encoder->Frames() == 0) {
      return Fail(enc, VELLUM_ENC_ERR_ORDER,
                  enc->encoder->Finished() ? "the image is already finished"
                                           : "the image has no frame");
    }
    using Failure = vellum::tools::ImageEncoder::FinishFailure;
    // Starts as kEncoder, so a failure that Finish does not classify is reported as
    // VELLUM_ENC_ERR_ENCODER.
    Failure failure = Failure::kEncoder;
    std::string why;
    // The C callback reports success as 0 and the sink as true, so a non-zero return tells the
    // encoder that the write failed.
    auto sink = [&](std::span<const uint8_t> data) {
      return write(user, data.data(), data.size()) == 0;
    };
    if (!enc->encoder->Finish(sink, &failure, &why)) {
      return Fail(enc,
                  failure == Failure::kSink       ? VELLUM_ENC_ERR_WRITE
                  : failure == Failure::kTooLarge ? VELLUM_ENC_ERR_LIMIT
                                                  : VELLUM_ENC_ERR_ENCODER,
                  why);
    }
    enc->error.clear();
    return VELLUM_ENC_OK;
  } catch (const std::bad_alloc&) {
    return Fail(enc, VELLUM_ENC_ERR_MEMORY, "out of memory");
  }
}

// The pointer goes into a string that the handle or the thread owns: it holds until a later call
// changes that string or the handle is destroyed.
const char* vellumEncoderLastError(const VellumEncoder* enc) {
  return enc != nullptr ? enc->error.c_str() : create_error.c_str();
}

// Deleting null does nothing. An unfinished image can be dropped this way too, since the
// unique_ptr frees its encoder.
void vellumEncoderDestroy(VellumEncoder* enc) {
  delete enc;
}

const char* vellumEncoderX265Version(void) {
  return x265_version_str;
}

}  // extern "C"
