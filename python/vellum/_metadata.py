# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""The additional-info records that carry a picture's metadata.

One record of each kind, right after the image header:
  TAG_EXIF: the EXIF TIFF structure, starting "II*\\0" or "MM\\0*" (a JPEG
            APP1 payload without its "Exif\\0\\0" prefix);
  TAG_XMP:  the XMP packet (UTF-8);
  TAG_ICC:  the ICC profile, as it is (the pixels are not converted).
A record body holds 1 to 65535 bytes; the encoder refuses a larger block.
"""

TAG_EXIF = 0x4578
TAG_XMP = 0x584D
TAG_ICC = 0x4943

# What precedes the TIFF structure in a JPEG's APP1 segment, and in the
# info["exif"] that Pillow's JPEG and WebP plugins give.
EXIF_PREFIX = b"Exif\x00\x00"
_TIFF_STARTS = (b"II*\x00", b"MM\x00*")


def exif_for_pillow(body):
    """info["exif"] for a stored EXIF body: the body with the APP1 prefix,
    which Image.getexif() reads."""
    return EXIF_PREFIX + body


def exif_body(exif):
    """The record body for EXIF given to a writer: bytes with or without the
    APP1 prefix, or None when it is not a TIFF structure."""
    exif = bytes(exif)
    if exif.startswith(EXIF_PREFIX):
        exif = exif[len(EXIF_PREFIX):]
    return exif if exif[:4] in _TIFF_STARTS else None
