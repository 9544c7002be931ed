/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence. */
#include "host_files.h"

#include <stdio.h>
#include <stdlib.h>

/* Only ever goes up, so a host can read it once at the end to choose its exit status. */
static int g_failures;

uint8_t* ReadWholeFile(const char* path, int32_t* size) {
  FILE* f = fopen(path, "rb");
  long length;
  uint8_t* bytes;
  /* The order matters: length is set by ftell before it is range-checked for the int32_t result,
     and the last seek rewinds for fread. */
  if (!f || fseek(f, 0, SEEK_END) != 0 || (length = ftell(f)) < 0 || length > INT32_MAX ||
      fseek(f, 0, SEEK_SET) != 0) {
    fprintf(stderr, "cannot read %s\n", path);
    exit(2);
  }
  /* An empty file still asks for one byte, since malloc(0) may return NULL and look like a
     failure. */
  bytes = (uint8_t*)malloc(length > 0 ? (size_t)length : 1);
  if (!bytes || fread(bytes, 1, (size_t)length, f) != (size_t)length) {
    fprintf(stderr, "cannot read %s\n", path);
    exit(2);
  }
  fclose(f);
  *size = (int32_t)length;
  return bytes;
}

void WriteWholeFile(const char* path, const uint8_t* bytes, size_t size) {
  FILE* f = fopen(path, "wb");
  /* fclose is checked too, because buffered bytes may fail to reach the file only then. */
  if (!f || fwrite(bytes, 1, size, f) != size || fclose(f) != 0) {
    fprintf(stderr, "cannot write %s\n", path);
    exit(2);
  }
}

void CheckAt(int ok, const char* what, const char* file, int line) {
  /* A failure does not stop the host, so later checks still run. */
  if (ok) return;
  ++g_failures;
  fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
}

int HostFailures(void) {
  return g_failures;
}
