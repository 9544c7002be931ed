// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The frame locate and the delay-time walk over the frame records.
#include "container/frame_walk.h"

#include <cstdint>

#include "container/byte_reader.h"
#include "container/next_frame.h"
#include "container/segment.h"

namespace vellum {

namespace {

// Clears the marks, the last walk's end and the restart points of the image
// decode when the buffer is shorter than the one they were found in; false
// then.
bool CheckMarks(FrameCursor* ctx, int32_t size) {
  const bool kept = size >= ctx->frameMarkSize;
  if (!kept) {
    for (int32_t& mark : ctx->frameMarks) mark = 0;
    ctx->lastWalkPos = 0;
    ctx->lastWalkIndex = 0;
    ctx->lastWalkClean = 0;
    // The image decode's restart points are offsets too.
    for (int32_t m = 0; m < kFrameMarks; ++m) {
      ctx->restartFirst[m] = 0;
      ctx->restartFirstPos[m] = 0;
      ctx->restartLast[m] = 0;
      ctx->restartLastPos[m] = 0;
    }
  }
  ctx->frameMarkSize = size;
  return kept;
}

// Where a walk for frameIndex may begin: the latest mark not after it, else
// the first frame.
void NearestMark(const FrameCursor& ctx, int32_t frameIndex, int64_t* pos, int32_t* count) {
  for (int32_t m = frameIndex / kFrameMarkSpacing; m > 0; --m) {
    if (ctx.frameMarks[m] != 0) {
      *pos = ctx.frameMarks[m];
      *count = m * kFrameMarkSpacing;
      return;
    }
  }
  *pos = ctx.bodyOffset;
  *count = 0;
}

// Frame `count` begins at pos, every record before it having passed the
// locate's checks.
void NoteFrameStart(FrameCursor* ctx, int32_t count, int64_t pos) {
  if (count % kFrameMarkSpacing != 0 || count / kFrameMarkSpacing >= kFrameMarks) return;
  if (pos <= 0 || pos > INT32_MAX) return;
  ctx->frameMarks[count / kFrameMarkSpacing] = static_cast<int32_t>(pos);
}

// Where the last walk stopped, when that is after (count, pos) and not after
// frameIndex and, for a walk that needs it, every record before it passed the
// locate's checks; *clean tells whether they did.
void ContinueLastWalk(const FrameCursor& ctx, int32_t frameIndex, bool needClean, int64_t* pos,
                      int32_t* count, bool* clean) {
  if (ctx.lastWalkPos == 0 || ctx.lastWalkIndex <= *count || ctx.lastWalkIndex > frameIndex) {
    return;
  }
  if (needClean && !ctx.lastWalkClean) return;
  *pos = ctx.lastWalkPos;
  *count = ctx.lastWalkIndex;
  *clean = ctx.lastWalkClean != 0;
}

// A walk stopped where frame `count` begins, at pos.
void NoteWalkEnd(FrameCursor* ctx, int32_t count, int64_t pos, bool clean) {
  if (pos <= 0 || pos > INT32_MAX) return;
  ctx->lastWalkPos = static_cast<int32_t>(pos);
  ctx->lastWalkIndex = count;
  ctx->lastWalkClean = clean ? 1 : 0;
}

}  // namespace

ResultCode LocateFrame(FrameCursor* ctx, const uint8_t* data, int32_t size, int32_t frameIndex) {
  const int32_t limit = IsAnimated(*ctx) ? ctx->frameCount : ctx->stillFrameLimit;
  if (frameIndex < 0 || frameIndex >= limit) return ERR_INVALID;

  if (frameIndex < ctx->walkIndex) {
    ctx->walkPos = ctx->bodyOffset;
    ctx->walkIndex = 0;
  }

  ByteReader r(data, size);
  if (!r.HasAt(ctx->walkPos, kFrameFixedBytes)) return ERR_SHORT_DATA;
  // Records before the walk position, or before a mark, have passed these
  // checks already: start at whichever is later.
  (void)CheckMarks(ctx, size);
  int64_t pos = ctx->walkPos;
  int32_t count = ctx->walkIndex;
  int64_t markPos = 0;
  int32_t markCount = 0;
  NearestMark(*ctx, frameIndex, &markPos, &markCount);
  if (markCount > count) {
    pos = markPos;
    count = markCount;
  }
  bool clean = true;
  ContinueLastWalk(*ctx, frameIndex, true, &pos, &count, &clean);

  // The image decode driver reads the delay of each frame's first record in
  // an animated image without checking again, so the locate policy checks
  // those 9 bytes.
  FrameStep step;
  while (count <= frameIndex) {
    const int64_t frameStart = pos;
    const ResultCode rc = NextFrame<kLocatePolicy>(*ctx, r, &pos, &step);
    if (rc != OK) {
      NoteWalkEnd(ctx, count, frameStart, true);
      return rc;
    }
    ++count;
    NoteFrameStart(ctx, count, pos);
  }
  NoteWalkEnd(ctx, count, pos, true);
  return OK;
}

ResultCode WalkDelayTime(FrameCursor* ctx, const uint8_t* data, int32_t size, int32_t frameIndex,
                         int32_t* delay) {
  if (delay == nullptr) return ERR_INVALID;
  if (!IsAnimated(*ctx) || frameIndex < 0 || frameIndex >= ctx->frameCount) {
    *delay = -1;
    return ERR_INVALID;
  }

  ByteReader r(data, size);
  if (!r.HasAt(ctx->bodyOffset, kFrameWithDelayBytes)) {
    *delay = -1;
    return ERR_SHORT_DATA;
  }
  // The same result as a walk from the first frame: the records before a
  // mark or the walk position lie complete and are not rejected by this walk.
  const bool sameData = CheckMarks(ctx, size);
  int64_t pos = 0;
  int32_t count = 0;
  NearestMark(*ctx, frameIndex, &pos, &count);
  if (sameData && ctx->walkIndex > count && ctx->walkIndex <= frameIndex) {
    pos = ctx->walkPos;
    count = ctx->walkIndex;
  }
  // Marks are added only while every record so far would pass the locate.
  bool locateClean = true;
  if (sameData) ContinueLastWalk(*ctx, frameIndex, false, &pos, &count, &locateClean);

  uint16_t value = 0;
  FrameStep step;
  while (count <= frameIndex) {
    const int64_t frameStart = pos;
    const ResultCode rc = NextFrame<kDelayPolicy>(*ctx, r, &pos, &step);
    if (rc != OK) {
      NoteWalkEnd(ctx, count, frameStart, locateClean);
      if (rc == ERR_SHORT_DATA) *delay = -1;
      return rc;  // ERR_CORRUPT leaves *delay as the caller had it
    }
    locateClean =
        locateClean && step.colour.locateAccepts && (!ctx->hasAlpha || step.alpha.locateAccepts);
    ++count;
    if (locateClean) NoteFrameStart(ctx, count, pos);
    value = step.delay;
  }
  NoteWalkEnd(ctx, count, pos, locateClean);
  *delay = value;
  return OK;
}

}  // namespace vellum
