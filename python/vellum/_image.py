# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""vellum.open and the Image it returns."""
import builtins
import os

from . import _vellum
from ._errors import error_for
from ._metadata import TAG_EXIF, TAG_ICC, TAG_XMP

_OK, _ERR_INVALID, _ERR_CORRUPT, _ERR_SHORT_DATA = 0, 2, 3, 7
_FRAME_RECORD_TAG = 0xFFE0

MODES = ("RGBA", "RGB", "RGBa", "BGRA", "BGR", "YUV")

_OPEN_REASONS = {
    2: "no image header in the data, or a width or height above 65535",
    3: "not a VELLUM file, or its image header is malformed",
    4: "the image header has a version other than 1 or more than 256 colours",
    7: "the data ends before the image header is complete",
    8: "the decoder could not be set up for this image",
}


def open(source):  # noqa: A001 - the package's entry point mirrors PIL.Image.open
    """Opens a VELLUM image.

    source: a file name (str or path-like), the file's bytes (bytes,
    bytearray, memoryview or any buffer) or a binary file object. The bytes
    are read at once and kept; the file is not held open.
    """
    if isinstance(source, (str, os.PathLike)):
        name = os.fspath(source)
        with builtins.open(name, "rb") as f:
            return Image(f.read(), filename=name)
    if hasattr(source, "read"):
        return Image(source.read(), filename=getattr(source, "name", None))
    return Image(source)


class Image:
    """A VELLUM image: header facts, frame inspection and decoding.

    The image keeps the file's bytes and one decoder handle. Decoding frame
    k right after frame k - 1 costs one frame; any other order replays the
    frames from the first. Separate Image objects decode in parallel from
    separate threads (the GIL is released during decodes); calls on one
    object from several threads take turns.
    """

    def __init__(self, data, filename=None):
        data = bytes(data) if not isinstance(data, bytes) else data
        self.filename = os.fspath(filename) if filename is not None else None
        code, dec = _vellum.create(data)
        if code != _OK:
            raise error_for(code, _OPEN_REASONS.get(code, "the image cannot be opened"),
                            self.filename)
        self._dec = dec
        h = dec.header
        self._header = h
        self.width = h["width"]
        self.height = h["height"]
        self.image_type = h["image_type"]
        self.is_animated = self.image_type in (3, 4)
        self.has_alpha = self.image_type in (1, 4)
        flags = h["flags"] if h["flags"] >= 0 else 0
        self.chroma444 = bool(flags & 0x80)
        self.rgb_planes = bool(flags & 0x100)
        self.full_range = bool(flags & 0x200)
        # Frames that may be asked for: the frame count of an animation,
        # header flag bits 0-3 of a still image.
        self.n_frames = h["frame_count"] if self.is_animated else h["flags_low"]
        self._durations = None
        self._complete = self._count_complete(0)

    # -- inspection -----------------------------------------------------

    @property
    def size(self):
        return (self.width, self.height)

    @property
    def complete_frames(self):
        """How many leading frames lie complete in the bytes given so far."""
        return self._complete

    @property
    def is_complete(self):
        return self._complete == self.n_frames

    def _count_complete(self, known):
        # Completeness only grows with the frame number, so a binary search
        # finds the first incomplete frame. Asking only for frames from
        # `known` on, which is at or after any frame decoded so far, leaves
        # the handle's walk position alone.
        lo, hi = known, self.n_frames
        while lo < hi:
            mid = (lo + hi) // 2
            if self._dec.can_decode(mid) == _OK:
                lo = mid + 1
            else:
                hi = mid
        return lo

    def append(self, chunk):
        """Adds bytes that arrived after those given so far (a file received
        in pieces) and updates complete_frames."""
        self._dec.set_data(self._dec.data + bytes(chunk))
        self._durations = None
        self._complete = self._count_complete(self._complete)

    @property
    def delays(self):
        """Each frame's delay value from the file (hundredths of a second),
        0 for the frames of a still image, None for a frame whose record has
        not arrived yet."""
        if self._durations is None or None in self._durations:
            self._durations = [self._delay(k) for k in range(self.n_frames)]
        return list(self._durations)

    @property
    def durations(self):
        """Each frame's delay in milliseconds (see delays)."""
        return [None if d is None else d * 10 for d in self.delays]

    def _delay(self, frame):
        if not self.is_animated:
            return 0
        code, delay = self._dec.delay(frame)
        if code == _OK:
            return delay
        if code == _ERR_SHORT_DATA:
            return None
        raise self._error(code, f"cannot read the delay of frame {frame}")

    @property
    def colour_table(self):
        """The colour table of an animation as a list of (r, g, b); None for a
        still image."""
        if not self.is_animated:
            return None
        code, colors = self._dec.color_map()
        if code != _OK:
            raise self._error(code, "cannot read the colour table")
        if colors is None:
            return []
        return [tuple(colors[i:i + 3]) for i in range(0, len(colors), 3)]

    def info_record(self, tag):
        """The body of the first additional-info record with this 16-bit
        tag, or None when the file has none."""
        code, body = self._dec.additional_info(tag)
        if code == _OK:
            return body
        if code == _ERR_INVALID:
            return None
        raise self._error(code, f"cannot read info record {tag:#06x}")

    def _metadata(self, tag):
        # Writers put these records before the first frame. A lookup that
        # meets the end of the data or a malformed frame record before
        # finding one reports none: the bytes that can be read hold none.
        code, body = self._dec.additional_info(tag)
        return body if code == _OK else None

    @property
    def exif(self):
        """The EXIF TIFF structure the file carries (starting "II*\\0" or
        "MM\\0*", without the "Exif\\0\\0" prefix of JPEG), or None."""
        return self._metadata(TAG_EXIF)

    @property
    def xmp(self):
        """The XMP packet the file carries (UTF-8 bytes), or None."""
        return self._metadata(TAG_XMP)

    @property
    def icc_profile(self):
        """The ICC profile of the pixels' colours, or None (sRGB)."""
        return self._metadata(TAG_ICC)

    @property
    def info_records(self):
        """{tag: body} of the additional-info records after the image header,
        in file order; a tag that occurs more than once maps to its first
        record, as info_record() finds it."""
        records = {}
        for tag in _info_tags(self._dec.data, self._header["body_offset"], self.has_alpha):
            if tag not in records:
                body = self.info_record(tag)
                if body is not None:
                    records[tag] = body
        return records

    # -- decoding -------------------------------------------------------

    def decode(self, frame=0, size=None, mode="RGBA"):
        """Decodes a frame and returns it as a Frame (a bytes-like object).

        frame: the frame number, from 0. size: (width, height) to scale to,
        default the image's size. mode: "RGBA", "RGB", "RGBa" (RGBA
        premultiplied by alpha), "BGRA", "BGR" or "YUV" (the decoded planes:
        Y, U, V one after another; 4:2:0 planes of the size rounded up to
        even, the colour planes only for an image with an alpha plane).
        """
        width, height = self._output_size(size)
        self._check_frame(frame)
        code, out = self._dec.decode(frame, width, height, mode)
        if code != _OK:
            raise self._decode_error(code, frame)
        return out

    def _decode_into(self, rows, frame, size, mode):
        """Decodes a 4-byte mode into memory given as the address of an
        array of row pointers (Pillow's image memory); returns the delay."""
        width, height = self._output_size(size)
        self._check_frame(frame)
        code, delay = self._dec.decode_rows(frame, width, height, mode, rows)
        if code != _OK:
            raise self._decode_error(code, frame)
        return delay

    def _output_size(self, size):
        if size is None:
            return self.width, self.height
        width, height = size
        return int(width), int(height)

    def _check_frame(self, frame):
        if not 0 <= frame < self.n_frames:
            raise self._error(_ERR_INVALID,
                              f"frame {frame} is out of range ({self.n_frames} frames)")

    def _decode_error(self, code, frame):
        if code == _ERR_SHORT_DATA:
            self._complete = self._count_complete(self._complete)
            reason = (f"frame {frame} has not arrived completely "
                      f"({self._complete} of {self.n_frames} frames complete)")
        elif code == _ERR_CORRUPT:
            reason = f"malformed data in the records up to frame {frame}"
        elif code == 5:
            reason = f"the HEVC decoder refused frame {frame}"
        elif code == _ERR_INVALID:
            reason = f"frame {frame}: the decoded picture is missing or smaller than the image"
        else:
            reason = f"frame {frame} cannot be decoded"
        return self._error(code, reason)

    def _error(self, code, reason):
        return error_for(code, reason, self.filename, self._complete)

    # -- lifetime -------------------------------------------------------

    def close(self):
        """Releases the decoder handle; later decodes raise InvalidError."""
        self._dec.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        kind = "animated" if self.is_animated else "still"
        alpha = " with alpha" if self.has_alpha else ""
        name = f" {self.filename!r}" if self.filename else ""
        return (f"<vellum.Image{name} {self.width}x{self.height} {kind}{alpha}, "
                f"{self.n_frames} frame(s), {self._complete} complete>")


def _info_tags(data, pos, has_alpha):
    """Tags of the complete info records from pos on, in file order. The
    walk follows the decoder's segment rules and stops at the first record
    that is malformed or runs past the data."""
    size = len(data)
    tags = []
    while pos + 4 <= size:
        tag = data[pos] | data[pos + 1] << 8
        if tag == _FRAME_RECORD_TAG:
            for _ in range(2 if has_alpha else 1):
                if pos + 7 > size:
                    return tags
                length = data[pos + 2] + int.from_bytes(data[pos + 3:pos + 7], "little")
                if length < 7 or length - data[pos + 2] >= 1 << 31:
                    return tags
                pos += length
        else:
            length = data[pos + 2] | data[pos + 3] << 8
            if length == 0 or pos + 4 + length > size:
                return tags
            tags.append(tag)
            pos += 4 + length
    return tags
