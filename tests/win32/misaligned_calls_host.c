/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * Calls every export and every codec operation of vellumDecoder.dll with the stack pointer
 * misaligned by 0, 4, 8 and 12 bytes, as a host built with a Windows compiler may (it
 * guarantees only 4-byte alignment), and checks that every misalignment gives the results and
 * pixels of the aligned calls. The picture callback also checks that the library realigned
 * the stack: the callback is entered with a 16-byte aligned stack whatever the host's.
 *
 * Usage: misaligned_calls_host IMAGE.vlm STREAM.hevc
 * Exit status 0 when every check passed. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vellum/vellumDecoder.h>

#include "host_files.h"

/* uint32_t CallMisaligned(const void* fn, uint32_t misalign, void* self, uint32_t argc,
 *                         const uint32_t* argv)
 * Calls fn with the argc 32-bit words of argv on the stack and self in ECX (for thiscall),
 * the stack pointer at the call being misalign bytes below a 16-byte boundary. Works for
 * cdecl and thiscall callees: ESP is restored from EBP whoever pops the arguments. */
uint32_t CallMisaligned(const void* fn, uint32_t misalign, void* self, uint32_t argc,
                        const uint32_t* argv);
__asm__(
    ".text\n"
    ".globl _CallMisaligned\n"
    "_CallMisaligned:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl 20(%ebp), %ecx\n"
    "  leal 0(,%ecx,4), %eax\n"
    "  movl %esp, %edx\n"
    "  subl %eax, %edx\n"
    "  andl $-16, %edx\n"
    "  subl 12(%ebp), %edx\n"
    "  movl %edx, %esp\n"
    "  movl 24(%ebp), %esi\n"
    "  movl %esp, %edi\n"
    "  cld\n"
    "  rep movsl\n"
    "  movl 16(%ebp), %ecx\n"
    "  call *8(%ebp)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

/* The picture callback's entry: records ESP, then continues in OnPicture. */
volatile uint32_t g_callbackEsp;
void __cdecl RecordingCallback(void* context, uint8_t* picture, int32_t size, uint32_t tag,
                               float zero);
__asm__(
    ".text\n"
    ".globl _RecordingCallback\n"
    "_RecordingCallback:\n"
    "  movl %esp, _g_callbackEsp\n"
    "  jmp _OnPicture\n");

__declspec(dllimport) void* __cdecl create(void** codec);
__declspec(dllimport) void* __cdecl createX(void** codec);
__declspec(dllimport) void __cdecl release(void* codec);
__declspec(dllimport) void __cdecl releaseX(void* codec);

/* Slots of the codec tables (see codec_table_host.c). */
enum { kSlotDestroy = 0, kSlotOpen = 1, kSlotClose = 2 };
enum {
  kVSlotType = 3,
  kVSlotCallback = 4,
  kVSlotDefaults = 5,
  kVSlotDecode = 6,
  kVSlotControl = 7
};
enum { kXSlotDecode = 3, kXSlotControl = 4 };

static const void* Slot(void* object, int slot) {
  const void* const* table = *(const void* const* const*)object;
  return table[slot];
}

#define W(x) ((uint32_t)(uintptr_t)(x))
#define ARGS(...)                                               \
  (sizeof((uint32_t[]){__VA_ARGS__}) / 4), (const uint32_t[]) { \
    __VA_ARGS__                                                 \
  }

/* Everything one round of calls produced. */
typedef struct {
  uint32_t results[96];
  int count;
  uint8_t* bytes;
  size_t size;
  int pictures;
  int callbackAligned;
} Round;

static void Keep(Round* round, uint32_t value) {
  if (round->count < (int)(sizeof round->results / sizeof round->results[0])) {
    round->results[round->count++] = value;
  } else {
    CHECK(!"too many results");
  }
}

static void KeepBytes(Round* round, const uint8_t* bytes, size_t size) {
  uint8_t* grown = (uint8_t*)realloc(round->bytes, round->size + size);
  if (!grown) exit(2);
  memcpy(grown + round->size, bytes, size);
  round->bytes = grown;
  round->size += size;
}

void __cdecl OnPicture(void* context, uint8_t* picture, int32_t size, uint32_t tag, float zero);
void __cdecl OnPicture(void* context, uint8_t* picture, int32_t size, uint32_t tag, float zero) {
  Round* round = (Round*)context;
  ++round->pictures;
  if (((g_callbackEsp + 4) & 15) != 0) round->callbackAligned = 0;
  Keep(round, (uint32_t)size);
  Keep(round, tag);
  Keep(round, zero == 0.0f);
  KeepBytes(round, picture, (size_t)size);
}

static void CallExports(uint32_t m, const uint8_t* file, int32_t fileSize, Round* round) {
  HeaderInfo info;
  void* handle;
  int32_t delay = -7, infoSize = -7, frame;
  ColorMap* map = NULL;
  uint8_t* infoData = NULL;
  uint8_t* pixels;

  Keep(round, CallMisaligned((const void*)vellumDecGetVersion, m, NULL, 0, NULL));
  memset(&info, 0, sizeof info);
  Keep(round, CallMisaligned((const void*)vellumParseHeader, m, NULL,
                             ARGS(W(file), (uint32_t)fileSize, W(&info))));
  KeepBytes(round, (const uint8_t*)&info, sizeof info);
  handle = (void*)(uintptr_t)CallMisaligned((const void*)vellumDecCreate, m, NULL,
                                            ARGS(W(file), (uint32_t)fileSize));
  CHECK(handle != NULL);
  if (!handle) return;
  Keep(round, CallMisaligned((const void*)vellumCanDecode, m, NULL,
                             ARGS(W(handle), W(file), (uint32_t)fileSize, 2)));
  Keep(round, CallMisaligned((const void*)vellumGetDelayTime, m, NULL,
                             ARGS(W(handle), W(file), (uint32_t)fileSize, 1, W(&delay))));
  Keep(round, (uint32_t)delay);
  Keep(round, CallMisaligned((const void*)vellumGetColorMap, m, NULL,
                             ARGS(W(handle), W(file), (uint32_t)fileSize, W(&map))));
  if (map) {
    Keep(round, (uint32_t)map->colorCount);
    if (map->colors) KeepBytes(round, map->colors, (size_t)map->colorCount * 3);
  }
  Keep(round, CallMisaligned((const void*)vellumGetAdditionalInfo, m, NULL,
                             ARGS(W(handle), W(file), (uint32_t)fileSize, 0x0100, W(&infoData),
                                  W(&infoSize))));
  Keep(round, infoData ? (uint32_t)(infoData - file) : 0xFFFFFFFFu);
  Keep(round, (uint32_t)infoSize);

  /* Three frames at the image size in RGBA, the fourth scaled to half size in BGR24. */
  pixels = (uint8_t*)malloc((size_t)info.width * (size_t)info.height * 4);
  if (!pixels) exit(2);
  for (frame = 0; frame < 4 && frame < info.frameCount; ++frame) {
    const int scaled = frame == 3;
    uint32_t result;
    OutputBuffer out;
    size_t bytes;
    out.pOutBuf = pixels;
    out.reserved = 0;
    out.width = scaled ? info.width / 2 : info.width;
    out.height = scaled ? info.height / 2 : info.height;
    out.format = scaled ? VELLUM_OUT_BGR24 : VELLUM_OUT_RGBA;
    out.delayTime = -7;
    bytes = (size_t)out.width * (size_t)out.height * (scaled ? 3 : 4);
    memset(pixels, 0x5A, bytes);
    result = CallMisaligned((const void*)vellumDecodeImage, m, NULL,
                            ARGS(W(handle), W(file), (uint32_t)fileSize, (uint32_t)frame, W(&out)));
    CHECK(result == VELLUM_OK);
    Keep(round, result);
    Keep(round, (uint32_t)out.delayTime);
    KeepBytes(round, pixels, bytes);
  }
  free(pixels);
  CallMisaligned((const void*)vellumDecDestroy, m, NULL, ARGS(W(handle)));
}

static void CallCodecs(uint32_t m, const uint8_t* stream, int32_t size, Round* round) {
  void* v = NULL;
  void* x = NULL;
  uint32_t value = 1, type = 0, width = 0, height = 0;
  int32_t defaults[6];
  int32_t* defaultsOut = defaults;
  uint8_t* picture = NULL;
  int32_t pictureSize = 0;

  Keep(round, CallMisaligned((const void*)create, m, NULL, ARGS(W(&v))) == W(v));
  CHECK(v != NULL);
  if (v) {
    Keep(round, CallMisaligned(Slot(v, kVSlotControl), m, v, ARGS(26, W(&value), 0)));
    /* Open: the 13 words of OpenParams by value, then the reserved word. */
    Keep(round, CallMisaligned(Slot(v, kSlotOpen), m, v,
                               ARGS(0, 320, 240, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
    Keep(round,
         CallMisaligned(Slot(v, kVSlotCallback), m, v, ARGS(W(round), W(RecordingCallback), 0)));
    Keep(round, CallMisaligned(Slot(v, kVSlotType), m, v, ARGS(W(&type))));
    Keep(round, type);
    Keep(round, CallMisaligned(Slot(v, kVSlotDefaults), m, v, ARGS(W(&defaultsOut), 0)));
    Keep(round, (uint32_t)defaults[0]);
    Keep(round,
         CallMisaligned(Slot(v, kVSlotDecode), m, v, ARGS(W(stream), (uint32_t)size, 55, 0)));
    Keep(round, CallMisaligned(Slot(v, kVSlotControl), m, v, ARGS(15, W(&width), 0)));
    Keep(round, width);
    Keep(round, CallMisaligned(Slot(v, kSlotClose), m, v, 0, NULL));
    CallMisaligned((const void*)release, m, NULL, ARGS(W(v)));
  }
  v = NULL;
  if (CallMisaligned((const void*)create, m, NULL, ARGS(W(&v))) && v) {
    CallMisaligned(Slot(v, kSlotDestroy), m, v, ARGS(1));
  }

  Keep(round, CallMisaligned((const void*)createX, m, NULL, ARGS(W(&x))) == W(x));
  CHECK(x != NULL);
  if (x) {
    Keep(round,
         CallMisaligned(Slot(x, kSlotOpen), m, x, ARGS(0, 320, 240, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
    Keep(round, CallMisaligned(Slot(x, kXSlotDecode), m, x,
                               ARGS(W(stream), (uint32_t)size, W(&picture), W(&pictureSize))));
    Keep(round, (uint32_t)pictureSize);
    if (picture && pictureSize > 0) KeepBytes(round, picture, (size_t)pictureSize);
    Keep(round, CallMisaligned(Slot(x, kXSlotControl), m, x, ARGS(16, W(&height), 0)));
    Keep(round, height);
    Keep(round, CallMisaligned(Slot(x, kSlotClose), m, x, 0, NULL));
    CallMisaligned(Slot(x, kSlotDestroy), m, x, ARGS(1));
  }
  x = NULL;
  if (CallMisaligned((const void*)createX, m, NULL, ARGS(W(&x))) && x) {
    CallMisaligned((const void*)releaseX, m, NULL, ARGS(W(x)));
  }
}

int main(int argc, char** argv) {
  int32_t fileSize = 0, streamSize = 0;
  uint8_t* file;
  uint8_t* stream;
  Round rounds[4];
  uint32_t m;
  if (argc != 3) {
    fprintf(stderr, "usage: misaligned_calls_host IMAGE.vlm STREAM.hevc\n");
    return 2;
  }
  file = ReadWholeFile(argv[1], &fileSize);
  stream = ReadWholeFile(argv[2], &streamSize);
  memset(rounds, 0, sizeof rounds);
  for (m = 0; m < 4; ++m) {
    Round* round = &rounds[m];
    round->callbackAligned = 1;
    CallExports(4 * m, file, fileSize, round);
    CallCodecs(4 * m, stream, streamSize, round);
    CHECK(round->pictures == 1);
    CHECK(round->callbackAligned);
  }
  /* The aligned round itself: the interface version, header and decodes succeeded. */
  CHECK(rounds[0].count > 2 && rounds[0].results[0] == 40 && rounds[0].results[1] == VELLUM_OK);
  for (m = 1; m < 4; ++m) {
    CHECK(rounds[m].count == rounds[0].count);
    CHECK(memcmp(rounds[m].results, rounds[0].results, sizeof rounds[0].results) == 0);
    CHECK(rounds[m].size == rounds[0].size);
    CHECK(rounds[m].size == rounds[0].size &&
          memcmp(rounds[m].bytes, rounds[0].bytes, rounds[0].size) == 0);
  }
  printf("misaligned_calls_host: %d results and %u bytes per round\n", rounds[0].count,
         (unsigned)rounds[0].size);
  for (m = 0; m < 4; ++m) free(rounds[m].bytes);
  free(file);
  free(stream);
  if (HostFailures() != 0) {
    fprintf(stderr, "misaligned_calls_host: %d checks failed\n", HostFailures());
    return 1;
  }
  printf("misaligned_calls_host: all checks passed\n");
  return 0;
}
