/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * Tags of the additional-info records that carry a picture's metadata, one
 * record of each, right after the image header. */
#ifndef VELLUM_TOOLS_METADATA_METADATA_TAGS_H_
#define VELLUM_TOOLS_METADATA_METADATA_TAGS_H_

enum {
  VELLUM_TAG_EXIF = 0x4578, /* the EXIF TIFF structure, from "II*\0" or "MM\0*" */
  VELLUM_TAG_XMP = 0x584D,  /* the XMP packet, UTF-8 */
  VELLUM_TAG_ICC = 0x4943   /* the ICC profile the pixels are in */
};

#endif /* VELLUM_TOOLS_METADATA_METADATA_TAGS_H_ */
