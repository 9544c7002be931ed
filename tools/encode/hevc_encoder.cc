// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The libx265 driver. The 8-bit build is chosen through x265_api_get, so a
// library built for several bit depths gives the right one.
#include "encode/hevc_encoder.h"

#include <x265.h>

#include "encode/sps_crop.h"

#include <algorithm>
#include <string>

namespace vellum::tools {

struct HevcEncoder::State {
  const x265_api* api = nullptr;
  x265_param* param = nullptr;
  x265_encoder* encoder = nullptr;
  x265_picture* picture = nullptr;
  int64_t pts = 0;
  uint32_t width = 0;  // the settings' size
  uint32_t height = 0;
  bool chroma444 = false;
  uint32_t coded_width = 0;  // the size given to libx265, at least 16 x 16
  uint32_t coded_height = 0;
  Planes padded;  // a small picture's planes grown to the coded size
};

namespace {

bool Set(const x265_api* api, x265_param* param, const char* name, const std::string& value,
         std::string* why) {
  if (api->param_parse(param, name, value.c_str()) != 0) {
    *why = std::string("the HEVC encoder does not take ") + name + "=" + value;
    return false;
  }
  return true;
}

}  // namespace

// Appends the NAL units of one output call as one access unit, its SPS
// cropped back to the settings' size when the picture was padded.
bool HevcEncoder::Collect(const void* nal_array, uint32_t count,
                          std::vector<std::vector<uint8_t>>* units, std::string* why) {
  if (count == 0) {
    return true;
  }
  const auto* nals = static_cast<const x265_nal*>(nal_array);
  const State& st = *state_;
  std::vector<uint8_t> unit;
  for (uint32_t i = 0; i < count; ++i) {
    unit.insert(unit.end(), nals[i].payload, nals[i].payload + nals[i].sizeBytes);
  }
  if ((st.coded_width != st.width || st.coded_height != st.height) &&
      !CropSps(&unit, st.width, st.height, st.chroma444, why)) {
    return false;
  }
  units->push_back(std::move(unit));
  return true;
}

namespace {

// `planes` grown to coded_width x coded_height, repeating the last column
// and row of each plane.
void Pad(const Planes& planes, uint32_t coded_width, uint32_t coded_height, Planes* out) {
  out->width = coded_width;
  out->height = coded_height;
  out->chroma444 = planes.chroma444;
  uint32_t shift = planes.chroma444 ? 0 : 1;
  auto grow = [](const std::vector<uint8_t>& from, uint32_t w, uint32_t h, uint32_t cw,
                 uint32_t ch, std::vector<uint8_t>* to) {
    to->resize(static_cast<size_t>(cw) * ch);
    for (uint32_t y = 0; y < ch; ++y) {
      const uint8_t* row = from.data() + static_cast<size_t>(std::min(y, h - 1)) * w;
      for (uint32_t x = 0; x < cw; ++x) {
        (*to)[static_cast<size_t>(y) * cw + x] = row[std::min(x, w - 1)];
      }
    }
  };
  grow(planes.y, planes.width, planes.height, coded_width, coded_height, &out->y);
  grow(planes.u, planes.ChromaWidth(), planes.ChromaHeight(), coded_width >> shift,
       coded_height >> shift, &out->u);
  grow(planes.v, planes.ChromaWidth(), planes.ChromaHeight(), coded_width >> shift,
       coded_height >> shift, &out->v);
}

}  // namespace

HevcEncoder::HevcEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

HevcEncoder::~HevcEncoder() {
  if (state_->picture != nullptr) {
    state_->api->picture_free(state_->picture);
  }
  if (state_->encoder != nullptr) {
    state_->api->encoder_close(state_->encoder);
  }
  if (state_->param != nullptr) {
    state_->api->param_free(state_->param);
  }
}

std::unique_ptr<HevcEncoder> HevcEncoder::Open(const EncoderSettings& s, std::string* why) {
  const x265_api* api = x265_api_get(8);
  if (api == nullptr) {
    *why = "the HEVC encoder library has no 8-bit encoder";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->api = api;
  std::unique_ptr<HevcEncoder> encoder(new HevcEncoder(std::move(state)));
  State& st = *encoder->state_;
  st.param = api->param_alloc();
  if (st.param == nullptr || api->param_default_preset(st.param, s.preset, nullptr) != 0) {
    *why = "the HEVC encoder cannot be set up";
    return nullptr;
  }
  x265_param* p = st.param;
  p->logLevel = X265_LOG_NONE;
  st.coded_width = std::max(s.width, kMinCodedSide);
  st.coded_height = std::max(s.height, kMinCodedSide);
  st.width = s.width;
  st.height = s.height;
  st.chroma444 = s.chroma444;
  p->sourceWidth = static_cast<int>(st.coded_width);
  p->sourceHeight = static_cast<int>(st.coded_height);
  p->internalCsp = s.chroma444 ? X265_CSP_I444 : X265_CSP_I420;
  p->internalBitDepth = 8;
  p->fpsNum = 25;
  p->fpsDenom = 1;
  // No B pictures and no lookahead reordering: each picture's access unit
  // decodes to that picture at once.
  p->bframes = 0;
  p->bBPyramid = 0;
  p->bOpenGOP = 0;
  p->bRepeatHeaders = 1;  // VPS, SPS and PPS with every intra picture
  p->bAnnexB = 1;
  p->bEmitInfoSEI = 0;
  p->bEmitHRDSEI = 0;
  p->bEnableAccessUnitDelimiters = 0;
  p->vui.bEnableVideoFullRangeFlag = s.full_range ? 1 : 0;
  if (s.intra_only) {
    p->keyframeMax = 1;
    p->keyframeMin = 1;
  } else {
    p->keyframeMax = -1;  // one intra picture, then P pictures
    p->scenecutThreshold = 0;
  }
  // The largest coding tree unit that fits the picture: the encoder takes
  // no picture smaller than one unit.
  uint32_t smaller = std::min(st.coded_width, st.coded_height);
  const char* ctu = smaller >= 64 ? "64" : smaller >= 32 ? "32" : "16";
  if (!Set(api, p, "ctu", ctu, why) || !Set(api, p, "min-cu-size", "8", why)) {
    return nullptr;
  }
  // An animation's memory is libx265's: pictures held for look-ahead and
  // per-thread analysis. Ten pictures of look-ahead and eight worker
  // threads keep a 640x421 animation under 90 MB whatever its length,
  // at the same speed and a smaller file than the preset's 20 and one
  // thread per core.
  if (s.animation &&
      (!Set(api, p, "rc-lookahead", "10", why) || !Set(api, p, "pools", "8", why))) {
    return nullptr;
  }
  if (s.lossless) {
    p->bLossless = 1;
  } else if (!Set(api, p, "crf", std::to_string(s.crf), why)) {
    return nullptr;
  }
  st.encoder = api->encoder_open(p);
  if (st.encoder == nullptr) {
    *why = "the HEVC encoder refuses a " + std::to_string(s.width) + "x" +
           std::to_string(s.height) + (s.chroma444 ? " 4:4:4" : " 4:2:0") + " picture";
    return nullptr;
  }
  st.picture = api->picture_alloc();
  if (st.picture == nullptr) {
    *why = "out of memory for the HEVC encoder";
    return nullptr;
  }
  api->picture_init(p, st.picture);
  return encoder;
}

bool HevcEncoder::Encode(const Planes& given, std::vector<std::vector<uint8_t>>* units,
                         std::string* why) {
  State& st = *state_;
  const Planes* source = &given;
  if (given.width != st.coded_width || given.height != st.coded_height) {
    Pad(given, st.coded_width, st.coded_height, &st.padded);
    source = &st.padded;
  }
  const Planes& planes = *source;
  x265_picture* pic = st.picture;
  pic->planes[0] = const_cast<uint8_t*>(planes.y.data());
  pic->planes[1] = const_cast<uint8_t*>(planes.u.data());
  pic->planes[2] = const_cast<uint8_t*>(planes.v.data());
  pic->stride[0] = static_cast<int>(planes.width);
  pic->stride[1] = static_cast<int>(planes.ChromaWidth());
  pic->stride[2] = static_cast<int>(planes.ChromaWidth());
  pic->bitDepth = 8;
  pic->colorSpace = planes.chroma444 ? X265_CSP_I444 : X265_CSP_I420;
  pic->pts = st.pts++;
  x265_nal* nals = nullptr;
  uint32_t count = 0;
  if (st.api->encoder_encode(st.encoder, &nals, &count, pic, nullptr) < 0) {
    *why = "the HEVC encoder failed on picture " + std::to_string(st.pts - 1);
    return false;
  }
  return Collect(nals, count, units, why);
}

bool HevcEncoder::Finish(std::vector<std::vector<uint8_t>>* units, std::string* why) {
  State& st = *state_;
  for (;;) {
    x265_nal* nals = nullptr;
    uint32_t count = 0;
    int got = st.api->encoder_encode(st.encoder, &nals, &count, nullptr, nullptr);
    if (got < 0) {
      *why = "the HEVC encoder failed while finishing";
      return false;
    }
    if (got == 0) {
      return true;
    }
    if (!Collect(nals, count, units, why)) {
      return false;
    }
  }
}

const char* FindPreset(const std::string& name) {
  for (const char* const* preset = x265_preset_names; *preset != nullptr; ++preset) {
    if (name == *preset) {
      return *preset;
    }
  }
  return nullptr;
}

const char* HevcEncoderVersion() {
  return x265_version_str;
}

}  // namespace vellum::tools
