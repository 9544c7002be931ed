// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// FrameCursor: the container's state of one file's frame walks. The header
// facts that shape a frame (image type, alpha plane, frame limits, first
// segment), the walk position of the image decode, the count of records fed
// and the frame marks and the last walk's end that let later walks start
// near the frame asked for.
#ifndef VELLUM_CONTAINER_FRAME_CURSOR_H_
#define VELLUM_CONTAINER_FRAME_CURSOR_H_

#include <cstdint>

namespace vellum {

// Frames that the walks remember the start of: every 64th, up to the last
// frame an image can have (frameCount is 16 bits).
inline constexpr int32_t kFrameMarkSpacing = 64;
inline constexpr int32_t kFrameMarks = 65536 / kFrameMarkSpacing;

struct FrameCursor {
  int32_t imageType;        // 0, 1, 3 or 4
  int32_t hasAlpha;         // imageType when it is 1 or 4, else 0
  int32_t recordsFed;       // frame-record payloads handed to the codec, colour and alpha alike
  int32_t walkPos;          // offset of the next segment to read
  int32_t walkIndex;        // frame whose records start at walkPos
  int32_t stillFrameLimit;  // header flagsLow: frames that a still image may be asked for
  int32_t frameCount;       // header frameCount
  int32_t bodyOffset;       // offset of the first segment after the image header
  // frameMarks[m]: offset where frame m * kFrameMarkSpacing begins (after the
  // previous frame's last record), or 0 when no walk has passed it yet. Every
  // record before a mark passed the frame locate's checks, in a buffer of at
  // least frameMarkSize bytes; a shorter buffer clears the marks.
  int32_t frameMarks[kFrameMarks];
  int32_t frameMarkSize;
  // Where the last frame locate or delay-time walk stopped: frame
  // lastWalkIndex begins at lastWalkPos (0 when no walk has stopped yet),
  // every record before it lying inside a buffer of at least frameMarkSize
  // bytes and accepted by the delay walk; lastWalkClean: by the locate too.
  // A walk for a frame not before it continues from there, so asking every
  // frame in order costs one pass. Cleared with the frame marks.
  int32_t lastWalkPos;
  int32_t lastWalkIndex;
  int32_t lastWalkClean;
  // Where a replay may start instead of the first frame: the first and the
  // last frame of marks bucket m found with IDR pictures only in its records,
  // and the offsets of those records; 0 when none. The image decode fills
  // them; they are offsets too, so they are cleared with the frame marks.
  int32_t restartFirst[kFrameMarks];
  int32_t restartFirstPos[kFrameMarks];
  int32_t restartLast[kFrameMarks];
  int32_t restartLastPos[kFrameMarks];
};

inline bool IsAnimated(const FrameCursor& cursor) {
  return cursor.imageType == 3 || cursor.imageType == 4;
}

// The colour/alpha rule: the colour record of a frame is counted before its
// alpha record is fed, so in an image with an alpha plane an odd count means
// the alpha-plane record is next (or being decoded).
inline bool AlphaRecordPending(const FrameCursor& cursor) {
  return cursor.hasAlpha != 0 && (cursor.recordsFed & 1) != 0;
}

// Counts one record fed. The count only grows; past INT32_MAX (odd) it goes
// on at 2, which keeps both its parity and "something was fed" true.
inline void CountRecordFed(FrameCursor* cursor) {
  cursor->recordsFed = cursor->recordsFed == INT32_MAX ? 2 : cursor->recordsFed + 1;
}

// Rounds the count up to the next frame boundary (even), as after a frame
// whose alpha record was not fed.
inline void CloseFrameCount(FrameCursor* cursor) {
  if (cursor->recordsFed & 1) CountRecordFed(cursor);
}

}  // namespace vellum

#endif  // VELLUM_CONTAINER_FRAME_CURSOR_H_
