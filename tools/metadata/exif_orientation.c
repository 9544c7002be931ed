/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * libexif reads the structure; it takes EXIF data behind the "Exif\0\0"
 * header of a JPEG APP1 segment, so the record's body is handed to it with
 * that header in front. */
#include "metadata/exif_orientation.h"

#include <libexif/exif-data.h>
#include <stdlib.h>
#include <string.h>

static const uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

/* Bodies longer than a record's 65535 bytes are not looked into. */
enum { kMaxExifBytes = 65535 };

int vellum_exif_orientation(const uint8_t* tiff, size_t size) {
  if (tiff == NULL || size < 8 || size > kMaxExifBytes) return 0;
  uint8_t* segment = malloc(sizeof kExifHeader + size);
  if (segment == NULL) return 0;
  memcpy(segment, kExifHeader, sizeof kExifHeader);
  memcpy(segment + sizeof kExifHeader, tiff, size);
  ExifData* data = exif_data_new();
  int orientation = 0;
  if (data != NULL) {
    /* Read as stored: no entries added or corrected. */
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, segment, (unsigned int)(sizeof kExifHeader + size));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry != NULL && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 &&
        entry->size >= 2 && entry->data != NULL) {
      ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(data));
      orientation = value >= 1 && value <= 8 ? value : 0;
    }
    exif_data_unref(data);
  }
  free(segment);
  return orientation;
}
