/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * A host of the codec objects written in C, as a host built with a Windows compiler sees
 * them: an object's first word points at a table of functions, slot k at byte k x pointer
 * size, slot 0 the destructor entry taking a flags word; on 32-bit Windows the functions are
 * thiscall. The tables are declared here by hand, not taken from vellumCodec.h.
 *
 * Usage: codec_table_host STREAM STILL OUT_V OUT_X
 *   STREAM: a 4:2:0 Annex-B stream, decoded through create's object into OUT_V (every
 *           picture's planes, in delivery order);
 *   STILL:  a 4:2:0 stream of one picture, decoded through createX's object into OUT_X.
 * Exit status 0 when every check passed. */
#include <malloc.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_files.h"

#if defined(__i386__)
#define THISCALL __attribute__((thiscall))
#else
#define THISCALL /* x64 has one convention: the object is the first argument */
#endif

typedef struct {
  int32_t word[13];
} OpenParamsV;
typedef struct {
  int32_t word[12];
} OpenParamsX;
typedef struct {
  int32_t width, height, clockRate, frameRate, zero, cpuLevel;
} Defaults;

typedef void(__cdecl* PictureCallback)(void* context, uint8_t* picture, int32_t size, uint32_t tag,
                                       float zero);

typedef struct VObject VObject;
typedef struct {
  void*(THISCALL* DeletingDestructor)(VObject* self, unsigned int flags);
  int32_t(THISCALL* Open)(VObject* self, OpenParamsV params, int32_t reserved);
  int32_t(THISCALL* Close)(VObject* self);
  int32_t(THISCALL* GetCodecType)(VObject* self, int32_t* type);
  int32_t(THISCALL* SetCallback)(VObject* self, void* context, PictureCallback callback,
                                 void* context2);
  int32_t(THISCALL* GetDefaultParams)(VObject* self, Defaults** params, int32_t reserved);
  int32_t(THISCALL* Decode)(VObject* self, const uint8_t* data, int32_t size, uint32_t tag,
                            int32_t reserved);
  int32_t(THISCALL* Control)(VObject* self, int32_t id, int32_t* value, int32_t reserved);
} VTable;
struct VObject {
  const VTable* table;
};

typedef struct XObject XObject;
typedef struct {
  void*(THISCALL* DeletingDestructor)(XObject* self, unsigned int flags);
  int32_t(THISCALL* Open)(XObject* self, OpenParamsX params);
  int32_t(THISCALL* Close)(XObject* self);
  int32_t(THISCALL* Decode)(XObject* self, const uint8_t* data, int32_t size, uint8_t** picture,
                            int32_t* pictureSize);
  int32_t(THISCALL* Control)(XObject* self, int32_t id, int32_t* value, int32_t reserved);
} XTable;
struct XObject {
  const XTable* table;
};

#define SLOT(k) ((k) * sizeof(void*))
_Static_assert(offsetof(VTable, Open) == SLOT(1) && offsetof(VTable, Control) == SLOT(7),
               "VCodec slots");
_Static_assert(offsetof(XTable, Open) == SLOT(1) && offsetof(XTable, Control) == SLOT(4),
               "XVCodec slots");

__declspec(dllimport) VObject* __cdecl create(VObject** codec);
__declspec(dllimport) XObject* __cdecl createX(XObject** codec);
__declspec(dllimport) void __cdecl release(VObject* codec);
__declspec(dllimport) void __cdecl releaseX(XObject* codec);

enum { kGetWidth = 15, kGetHeight = 16, kSetHeader = 26, kDrain = 44, kHeaderZone = 64 };

/* The picture header the header option puts at the start of the buffer: three plane
 * pointers, then seven 32-bit words. */
static void CheckPictureHeader(const uint8_t* buffer, int32_t width, int32_t height) {
  uintptr_t planes[3];
  int32_t words[7];
  const uintptr_t base = (uintptr_t)buffer;
  const uintptr_t n = (uintptr_t)(width * height);
  memcpy(planes, buffer, sizeof planes);
  memcpy(words, buffer + sizeof planes, sizeof words);
  CHECK(planes[0] == base + kHeaderZone);
  CHECK(planes[1] == base + kHeaderZone + n);
  CHECK(planes[2] == base + kHeaderZone + n + n / 4);
  CHECK(words[0] == width);
  CHECK(words[1] == width / 2);
  CHECK(words[2] == width / 2);
  CHECK(words[3] == width);
  CHECK(words[4] == height);
  CHECK(words[5] == 0);
  CHECK(words[6] == 1);
}

typedef struct {
  VObject* codec;
  int calls;
  uint8_t* pictures;
  size_t bytes;
} Collected;

static void __cdecl OnPicture(void* context, uint8_t* picture, int32_t size, uint32_t tag,
                              float zero) {
  Collected* collected = (Collected*)context;
  int32_t width = 0, height = 0;
  uint8_t* grown;
  ++collected->calls;
  CHECK(tag == 77); /* the one Decode call's tag, also for what the drain delivers */
  CHECK(zero == 0.0f);
  /* The callback may query the object. */
  CHECK(collected->codec->table->Control(collected->codec, kGetWidth, &width, 0) == 1);
  CHECK(collected->codec->table->Control(collected->codec, kGetHeight, &height, 0) == 1);
  CHECK(size == width * height * 3 / 2);
  CheckPictureHeader(picture, width, height);
  grown = (uint8_t*)realloc(collected->pictures, collected->bytes + (size_t)size);
  if (!grown) exit(2);
  memcpy(grown + collected->bytes, picture + kHeaderZone, (size_t)size);
  collected->pictures = grown;
  collected->bytes += (size_t)size;
}

static void RunVCodec(const uint8_t* stream, int32_t size, const char* outPath) {
  VObject* codec = NULL;
  VObject* returned = create(&codec);
  Collected collected = {0};
  OpenParamsV params = {{0}};
  Defaults defaults;
  Defaults* defaultsOut = &defaults;
  int32_t type = 0, one = 1, unknown = 1234;

  CHECK(returned != NULL && returned == codec);
  if (!codec) return;
  collected.codec = codec;
  CHECK(codec->table->Close(codec) == 0); /* created closed */
  CHECK(codec->table->GetCodecType(codec, &type) == 1 && type == 12);
  memset(&defaults, 0xAB, sizeof defaults);
  CHECK(codec->table->GetDefaultParams(codec, &defaultsOut, 0) == 1);
  CHECK(defaults.width == 1280 && defaults.height == 720 && defaults.clockRate == 90000 &&
        defaults.frameRate == 15 && defaults.zero == 0);
  CHECK(defaults.cpuLevel == 4 || defaults.cpuLevel == 6);
  CHECK(codec->table->Control(codec, 17, &unknown, 0) == 0 && unknown == 1234);
  CHECK(codec->table->Control(codec, kSetHeader, &one, 0) == 1);
  params.word[1] = 320;
  params.word[2] = 240;
  CHECK(codec->table->Open(codec, params, 0) == 1);
  CHECK(codec->table->SetCallback(codec, &collected, OnPicture, NULL) == 1);
  CHECK(codec->table->Decode(codec, stream, size, 77, 0) == 1);
  CHECK(codec->table->Control(codec, kDrain, NULL, 0) == 1);
  CHECK(collected.calls > 0);
  WriteWholeFile(outPath, collected.pictures, collected.bytes);
  free(collected.pictures);
  CHECK(codec->table->Close(codec) == 1);
  CHECK(codec->table->Close(codec) == 0);
  /* Released through slot 0 with the delete bit, as a Windows host's delete does. */
  codec->table->DeletingDestructor(codec, 1);

  /* An open object released through the export. */
  codec = NULL;
  if (create(&codec)) {
    CHECK(codec->table->Open(codec, params, 0) == 1);
    release(codec);
  }
  release(NULL);
}

static void RunXVCodec(const uint8_t* stream, int32_t size, const char* outPath) {
  XObject* codec = NULL;
  XObject* returned = createX(&codec);
  OpenParamsX params = {{0}};
  uint8_t* picture = NULL;
  int32_t pictureSize = -1, width = 0, height = 0, one = 1, fixed = 1;

  CHECK(returned != NULL && returned == codec);
  if (!codec) return;
  CHECK(codec->table->Control(codec, 31, &fixed, 0) == 0); /* a VCodec id */
  CHECK(codec->table->Control(codec, kSetHeader, &one, 0) == 1);
  params.word[1] = 320;
  params.word[2] = 240;
  CHECK(codec->table->Open(codec, params) == 1);
  CHECK(codec->table->Decode(codec, stream, size, &picture, &pictureSize) == 1);
  CHECK(codec->table->Control(codec, kGetWidth, &width, 0) == 1);
  CHECK(codec->table->Control(codec, kGetHeight, &height, 0) == 1);
  CHECK(picture != NULL && pictureSize == width * height * 3 / 2);
  if (picture && pictureSize > 0) {
    CheckPictureHeader(picture, width, height);
    WriteWholeFile(outPath, picture + kHeaderZone, (size_t)pictureSize);
  }
  CHECK(codec->table->Close(codec) == 1);
  codec->table->DeletingDestructor(codec, 1);

  codec = NULL;
  if (createX(&codec)) releaseX(codec);
  releaseX(NULL);
}

/* Bytes in use on the C runtime's heap, which the DLL shares with this host (msvcrt). */
static size_t HeapBytesInUse(void) {
  _HEAPINFO entry;
  size_t used = 0;
  int status;
  entry._pentry = NULL;
  while ((status = _heapwalk(&entry)) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  CHECK(status == _HEAPEND);
  return used;
}

/* Slot 0 with the delete bit frees an open object and everything it holds; an object
 * destroyed without the bit keeps its memory, which the host then frees itself. */
static void CheckDestructorEntryFrees(void) {
  OpenParamsV params = {{0}};
  size_t before;
  int i;
  VObject* codec = NULL;
  XObject* codecX = NULL;
  /* A first round, so that one-time allocations of the runtime are made. */
  if (create(&codec)) codec->table->DeletingDestructor(codec, 1);
  before = HeapBytesInUse();
  for (i = 0; i < 20; ++i) {
    if (create(&codec)) {
      CHECK(codec->table->Open(codec, params, 0) == 1);
      codec->table->DeletingDestructor(codec, 1);
    }
    if (createX(&codecX)) codecX->table->DeletingDestructor(codecX, 1);
  }
  CHECK(HeapBytesInUse() == before);
  if (create(&codec)) {
    codec->table->DeletingDestructor(codec, 0);
    CHECK(HeapBytesInUse() > before);
    free(codec);
  }
  CHECK(HeapBytesInUse() == before);
}

int main(int argc, char** argv) {
  int32_t streamSize = 0, stillSize = 0;
  uint8_t* stream;
  uint8_t* still;
  if (argc != 5) {
    fprintf(stderr, "usage: codec_table_host STREAM STILL OUT_V OUT_X\n");
    return 2;
  }
  stream = ReadWholeFile(argv[1], &streamSize);
  still = ReadWholeFile(argv[2], &stillSize);
  RunVCodec(stream, streamSize, argv[3]);
  RunXVCodec(still, stillSize, argv[4]);
  CheckDestructorEntryFrees();
  free(stream);
  free(still);
  if (HostFailures() != 0) {
    fprintf(stderr, "codec_table_host: %d checks failed\n", HostFailures());
    return 1;
  }
  printf("codec_table_host: all checks passed\n");
  return 0;
}
