// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Restart points of the image decode and the parameter-set comparison that guards them.
#include "restart_points.h"

#include <cstddef>
#include <cstring>

#include "codec/nal_unit.h"
#include "codec/start_code_split.h"

namespace vellum {

namespace {

constexpr uint8_t kStartCode[3] = {0, 0, 1};

struct Examined {
  bool idrOnly;
  bool paramSetsFit;
  uint8_t paramSets[kParamSetBytes];
  size_t paramSetsSize;
};

// Sorts the payload's units: whether every slice unit is of an IDR picture, and its VPS, SPS
// and PPS units behind start codes, as long as they fit.
void Examine(const uint8_t* payload, uint32_t size, Examined* out) noexcept {
  out->paramSetsFit = true;
  out->paramSetsSize = 0;
  bool slices = false;
  bool idrOnly = true;
  StartCodeSplitter split(payload, size);
  for (UnitSpan unit; split.Next(&unit);) {
    const uint8_t* bytes = payload + unit.offset;
    const NalUnitKind kind = ClassifyNalUnit(bytes, unit.size);
    if (kind.vcl) {
      slices = true;
      idrOnly = idrOnly && kind.idr;
    } else if (kind.parameterSet) {
      // Room left is computed before the start code is taken off, so a nearly
      // full copy cannot wrap the subtraction around.
      const size_t room = sizeof(out->paramSets) - out->paramSetsSize;
      if (room < sizeof(kStartCode) || unit.size > room - sizeof(kStartCode)) {
        out->paramSetsFit = false;
        continue;
      }
      std::memcpy(out->paramSets + out->paramSetsSize, kStartCode, sizeof(kStartCode));
      std::memcpy(out->paramSets + out->paramSetsSize + sizeof(kStartCode), bytes, unit.size);
      out->paramSetsSize += sizeof(kStartCode) + unit.size;
    }
  }
  out->idrOnly = slices && idrOnly;
}

// Keeps the first record's parameter sets; any record with other ones ends the restarts.
void CompareParamSets(DecodeContext* ctx, const Examined& record) noexcept {
  if (!record.paramSetsFit) {
    ctx->paramSetsDiffer = 1;
    return;
  }
  if (record.paramSetsSize == 0) return;
  const size_t kept = static_cast<size_t>(ctx->paramSetsSize);
  if (kept == 0) {
    std::memcpy(ctx->paramSets, record.paramSets, record.paramSetsSize);
    ctx->paramSetsSize = static_cast<int32_t>(record.paramSetsSize);
  } else if (kept != record.paramSetsSize ||
             std::memcmp(ctx->paramSets, record.paramSets, kept) != 0) {
    ctx->paramSetsDiffer = 1;
  }
}

}  // namespace

bool NoteRecord(DecodeContext* ctx, const uint8_t* payload, uint32_t size) noexcept {
  Examined record;
  Examine(payload, size, &record);
  CompareParamSets(ctx, record);
  return record.idrOnly;
}

void NoteRestartPoint(DecodeContext* ctx, int32_t frame, int32_t pos) noexcept {
  if (frame <= 0 || pos <= 0) return;
  const int32_t m = frame / kFrameMarkSpacing;
  if (m >= kFrameMarks) return;
  if (ctx->restartFirst[m] == 0 || frame < ctx->restartFirst[m]) {
    ctx->restartFirst[m] = frame;
    ctx->restartFirstPos[m] = pos;
  }
  if (frame > ctx->restartLast[m]) {
    ctx->restartLast[m] = frame;
    ctx->restartLastPos[m] = pos;
  }
}

bool FindRestartPoint(const DecodeContext& ctx, int32_t frameIndex, int32_t* frame,
                      int32_t* pos) noexcept {
  if (ctx.paramSetsDiffer || frameIndex <= 0) return false;
  for (int32_t m = frameIndex / kFrameMarkSpacing; m >= 0; --m) {
    if (m >= kFrameMarks) continue;
    if (ctx.restartLast[m] > 0 && ctx.restartLast[m] <= frameIndex) {
      *frame = ctx.restartLast[m];
      *pos = ctx.restartLastPos[m];
      return true;
    }
    if (ctx.restartFirst[m] > 0 && ctx.restartFirst[m] <= frameIndex) {
      *frame = ctx.restartFirst[m];
      *pos = ctx.restartFirstPos[m];
      return true;
    }
  }
  return false;
}

}  // namespace vellum
