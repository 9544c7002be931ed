/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * Tags of the additional-info records that carry a picture's metadata, one
 * record of each, right after the image header. */
#ifndef VELLUM_TOOLS_METADATA_METADATA_TAGS_H_
#define VELLUM_TOOLS_METADATA_METADATA_TAGS_H_

/* The tags' one home is the encoder library's public header. */
#include "vellum/vellumEncoder.h"

#endif /* VELLUM_TOOLS_METADATA_METADATA_TAGS_H_ */
