# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Writing VELLUM files through libvellumEncoder."""
from . import _vellum
from ._errors import EncodeError
from ._metadata import TAG_EXIF, TAG_ICC, TAG_XMP, exif_body

_OK = 0
_CHROMA = {"420": 420, "444": 444}


def available():
    """Whether the package was built with the encoder library."""
    return hasattr(_vellum, "create_encoder")


class Writer:
    """One VELLUM file being written: metadata first, then frames, then
    finish(), which returns the file's bytes.

    size: (width, height). quality: 0 to 100, higher is better; None for
    the library's default (57). lossless: the RGB (and alpha) bytes come
    back exactly (chroma does not apply then). chroma: "420" or "444"; None
    for the library's default (4:2:0). loop: 0, an animation plays for ever
    (the only count the file holds). filename names the file in exceptions.
    Failures raise EncodeError.
    """

    def __init__(self, size, quality=None, lossless=False, chroma=None, loop=0, filename=None):
        self.filename = filename
        if not available():
            raise EncodeError("this vellum package was built without the encoder library "
                              "(libvellumEncoder, which needs libx265)", filename, None)
        width, height = size
        if chroma is not None and str(chroma) not in _CHROMA:
            raise self._refused(f"chroma {chroma!r} is not \"420\" or \"444\"")
        code, enc = _vellum.create_encoder(
            int(width), int(height), -1 if quality is None else int(quality), bool(lossless),
            -1 if chroma is None else _CHROMA[str(chroma)], int(loop))
        if code != _OK:
            raise EncodeError(enc or f"cannot encode a {width}x{height} picture", filename, code)
        self._enc = enc
        self.size = (int(width), int(height))
        self.frames = 0

    def _refused(self, reason):
        return EncodeError(reason, self.filename, EncodeError.ARGUMENT)

    def _check(self, code, what):
        if code != _OK:
            raise EncodeError(f"{what}: {self._enc.last_error}", self.filename, code)

    def add_metadata(self, exif=None, xmp=None, icc_profile=None):
        """Adds the records of the metadata given (each bytes, or None or
        empty for none). exif may carry JPEG's "Exif\\0\\0" prefix."""
        if exif:
            body = exif_body(exif)
            if body is None:
                raise self._refused("exif is not an EXIF TIFF structure (it starts neither "
                                    "\"II*\\0\" nor \"MM\\0*\", after any \"Exif\\0\\0\")")
            self._check(self._enc.add_info(TAG_EXIF, body), "exif")
        if xmp:
            if isinstance(xmp, str):
                xmp = xmp.encode("utf-8")
            self._check(self._enc.add_info(TAG_XMP, xmp), "xmp")
        if icc_profile:
            self._check(self._enc.add_info(TAG_ICC, icc_profile), "icc_profile")

    def add_frame(self, pixels, mode, delay=0):
        """Adds a frame: pixels of the writer's size in mode "RGB" or
        "RGBA", rows packed top to bottom; delay in hundredths of a second."""
        self._check(self._enc.add_frame(pixels, mode, int(delay)), f"frame {self.frames}")
        self.frames += 1

    def finish(self):
        """Encodes what is left and returns the file's bytes; the writer is
        closed afterwards."""
        try:
            code, data = self._enc.finish()
            self._check(code, "finishing the file")
            return data
        finally:
            self._enc.close()

    def close(self):
        self._enc.close()
