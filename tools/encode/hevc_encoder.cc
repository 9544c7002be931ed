// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The libx265 driver. The 8-bit build is chosen through x265_api_get, so a
// library built for several bit depths gives the right one.
#include "encode/hevc_encoder.h"

#include <x265.h>

#include <string>

namespace vellum::tools {

struct HevcEncoder::State {
  const x265_api* api = nullptr;
  x265_param* param = nullptr;
  x265_encoder* encoder = nullptr;
  x265_picture* picture = nullptr;
  int64_t pts = 0;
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

// Appends the NAL units of one output call as one access unit.
void Collect(const x265_nal* nals, uint32_t count, std::vector<std::vector<uint8_t>>* units) {
  if (count == 0) {
    return;
  }
  std::vector<uint8_t> unit;
  for (uint32_t i = 0; i < count; ++i) {
    unit.insert(unit.end(), nals[i].payload, nals[i].payload + nals[i].sizeBytes);
  }
  units->push_back(std::move(unit));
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
  if (st.param == nullptr || api->param_default_preset(st.param, "medium", nullptr) != 0) {
    *why = "the HEVC encoder cannot be set up";
    return nullptr;
  }
  x265_param* p = st.param;
  p->logLevel = X265_LOG_NONE;
  p->sourceWidth = static_cast<int>(s.width);
  p->sourceHeight = static_cast<int>(s.height);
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
  uint32_t smaller = s.width < s.height ? s.width : s.height;
  const char* ctu = smaller >= 64 ? "64" : smaller >= 32 ? "32" : "16";
  if (!Set(api, p, "ctu", ctu, why) || !Set(api, p, "min-cu-size", "8", why)) {
    return nullptr;
  }
  if (s.lossless) {
    p->bLossless = 1;
  } else if (!Set(api, p, "crf", std::to_string(s.quality), why)) {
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

bool HevcEncoder::Encode(const Planes& planes, std::vector<std::vector<uint8_t>>* units,
                         std::string* why) {
  State& st = *state_;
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
  Collect(nals, count, units);
  return true;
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
    Collect(nals, count, units);
  }
}

const char* HevcEncoderVersion() {
  return x265_version_str;
}

}  // namespace vellum::tools
