# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Decoding of VELLUM still and animated images, and Pillow writing them.

    import vellum
    with vellum.open("photo.vlm") as im:
        frame = im.decode()                  # RGBA, a bytes-like Frame
        pixels = numpy.asarray(frame)        # (height, width, 4), no copy

    import vellum.pillow                     # or vellum.register()
    PIL.Image.open("photo.vlm").show()
    PIL.Image.open("photo.png").save("photo.vlm", quality=80)
"""
from ._errors import (CodecSetupError, CorruptError, DecodeError, EncodeError, InvalidError,
                      ShortDataError, UnsupportedError, VellumError)
from ._image import MODES, Image, open
from ._vellum import Frame, library_version

__all__ = [
    "CodecSetupError", "CorruptError", "DecodeError", "EncodeError", "Frame", "Image",
    "InvalidError", "MODES", "ShortDataError", "UnsupportedError", "VellumError",
    "library_version", "open", "register",
]


def register():
    """Registers the Pillow plugin, so that PIL.Image.open reads VELLUM files
    and Image.save writes them."""
    from . import pillow
    pillow.register()
