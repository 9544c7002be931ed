/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * The public header compiles on its own as C, and defines none of the bare
 * names that hosts commonly use as macros. */
#define OK "host macro"
#define ERR_INVALID "host macro"
#define OUT_RGBA "host macro"
#include <vellum/vellumDecoder.h>

int vellum_header_c_check(void);
int vellum_header_c_check(void) {
  HeaderInfo info;
  OutputBuffer out;
  ColorMap map;
  (void)info;
  (void)out;
  (void)map;
  return VELLUM_OK + VELLUM_OUT_RGBA + VELLUM_ERR_SHORT_DATA;
}
