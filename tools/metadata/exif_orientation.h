/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * The Orientation entry of an EXIF record, for the tool and the pixbuf
 * loader. */
#ifndef VELLUM_TOOLS_METADATA_EXIF_ORIENTATION_H_
#define VELLUM_TOOLS_METADATA_EXIF_ORIENTATION_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The Orientation (tag 0x0112) of the first image directory of `tiff`, an
 * EXIF TIFF structure starting with "II*\0" or "MM\0*" of `size` bytes: 1 to
 * 8, or 0 when the structure holds none or cannot be read. */
int vellum_exif_orientation(const uint8_t* tiff, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* VELLUM_TOOLS_METADATA_EXIF_ORIENTATION_H_ */
