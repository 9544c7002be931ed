/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * A host program built against an installed library: parses a minimal
 * still-image header and checks the interface version. */
#include <stdio.h>
#include <vellum/vellumDecoder.h>

int main(void) {
  /* Magic, tag 21, flags 0x000001, sync bytes, 16 x 8 pixels, version 1. */
  static const uint8_t file[21] = {'V',  'E',  'L',  'L', 'U', 'M', 0x15, 0x00, 0x01, 0x00, 0x00,
                                   0xA5, 0x80, 0x46, 16,  0,   0,   8,    0,    0,    1};
  HeaderInfo info = {0};
  int32_t result = vellumParseHeader(file, (int32_t)sizeof file, &info);
  if (result != VELLUM_OK || info.width != 16 || info.height != 8 || info.bodyOffset != 21 ||
      vellumDecGetVersion() != 40) {
    fprintf(stderr, "host: unexpected result %d (%dx%d)\n", (int)result, (int)info.width,
            (int)info.height);
    return 1;
  }
  printf("host: parsed %dx%d, interface version %d\n", (int)info.width, (int)info.height,
         (int)vellumDecGetVersion());
  return 0;
}
