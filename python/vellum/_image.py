# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""vellum.open and the Image it returns."""
import builtins
import operator
import os
import threading

from . import _vellum
from ._errors import error_for
from ._metadata import TAG_EXIF, TAG_ICC, TAG_XMP

_CLOSED = -1  # what the extension returns for a closed image
_OK, _ERR_INVALID, _ERR_CORRUPT, _ERR_SHORT_DATA, _ERR_CODEC_SETUP = 0, 2, 3, 7, 8
_FRAME_RECORD_TAG = 0xFFE0
_MAX_FILE_BYTES = 2**31 - 1  # the library counts bytes in 32 bits
_MAX_SIDE = 65535

MODES = ("RGBA", "RGB", "RGBa", "BGRA", "BGR", "YUV")

_OPEN_REASONS = {
    2: "no image header in the data, or a width or height above 65535",
    3: "not a VELLUM file, or its image header is malformed",
    4: "the image header has a version other than 1 or more than 256 colours",
    7: "the data ends before the image header is complete",
}


def _rounded8(side):
    return (side + 7) // 8 * 8


def _setup_reason(width, height):
    """Why the decoder could not be set up for a header that parsed. The
    codec's picture buffer takes each side rounded up to a multiple of 8 to
    at most 65535, and 3 x W8 x (H8 + 1) bytes to at most 2147483647."""
    w8, h8 = _rounded8(width), _rounded8(height)
    if w8 > _MAX_SIDE or h8 > _MAX_SIDE:
        return (f"the decoder could not be set up for a {width}x{height} picture: each side "
                f"may be at most {_MAX_SIDE // 8 * 8}")
    if 3 * w8 * (h8 + 1) > _MAX_FILE_BYTES:
        return (f"the decoder could not be set up for a {width}x{height} picture: its buffer "
                f"of 3 x {w8} x {h8 + 1} bytes is above {_MAX_FILE_BYTES}")
    return f"the decoder could not be set up for this {width}x{height} image"


def open(source):  # noqa: A001 - the package's entry point mirrors PIL.Image.open
    """Opens a VELLUM image.

    source: a file name (str or path-like), the file's bytes (bytes,
    bytearray, memoryview or any buffer) or a binary file object. The bytes
    are read at once and copied; the file is not held open. Anything else
    raises TypeError.
    """
    if isinstance(source, (str, os.PathLike)):
        name = os.fspath(source)
        with builtins.open(name, "rb") as f:
            return Image(f.read(), filename=name)
    if hasattr(source, "read"):
        return Image(source.read(), filename=getattr(source, "name", None))
    return Image(source)


def _byte_count(data):
    """The length in bytes of a bytes-like object; TypeError for others."""
    try:
        with memoryview(data) as view:
            return view.nbytes
    except TypeError:
        raise TypeError("file data must be a bytes-like object, "
                        f"not {type(data).__name__}") from None


class Image:
    """A VELLUM image: header facts, frame inspection and decoding.

    The image keeps a copy of the file's bytes and one decoder handle.
    Decoding frame k right after frame k - 1 costs one frame; an earlier
    frame replays from a restart point before it: the frame's last IDR
    picture, when the decoder has found one, else the first frame. Separate
    Image objects decode in parallel from separate threads (the GIL is
    released during decodes); one object may be shared by threads, whose
    calls on it take turns. After close() every method raises InvalidError.
    """

    def __init__(self, data, filename=None):
        self.filename = os.fspath(filename) if filename is not None else None
        self._complete = 0
        size = _byte_count(data)
        if size > _MAX_FILE_BYTES:
            raise self._error(_ERR_INVALID, f"the file is {size} bytes; the decoder takes at "
                              f"most {_MAX_FILE_BYTES}")
        code, dec = _vellum.create(data)
        if code == _ERR_CODEC_SETUP:  # dec holds the header facts
            raise self._error(code, _setup_reason(dec["width"], dec["height"]))
        if code != _OK:
            raise self._error(code, _OPEN_REASONS.get(code, "the image cannot be opened"))
        self._dec = dec
        self._lock = threading.Lock()  # keeps complete_frames from going back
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
            code = self._dec.can_decode(mid)
            if code == _CLOSED:
                raise self._error(code, "cannot count the complete frames")
            if code == _OK:
                lo = mid + 1
            else:
                hi = mid
        return lo

    def _update_complete(self):
        with self._lock:
            self._complete = self._count_complete(self._complete)

    def append(self, chunk):
        """Adds bytes that arrived after those given so far (a file received
        in pieces) and updates complete_frames. chunk: any bytes-like object;
        the bytes are copied."""
        count = _byte_count(chunk)
        code = self._dec.append(chunk)
        if code == _CLOSED:
            raise self._error(code, f"cannot add {count} bytes")
        if code != _OK:
            raise self._error(code, f"cannot add {count} bytes to the {self._dec.size} given "
                              f"so far: the decoder takes at most {_MAX_FILE_BYTES}")
        self._durations = None
        self._update_complete()

    @property
    def delays(self):
        """Each frame's delay value from the file (hundredths of a second),
        0 for the frames of a still image, None for a frame whose record has
        not arrived yet."""
        self._check_open("cannot read the delays")
        durations = self._durations
        if durations is None or None in durations:
            durations = [self._delay(k) for k in range(self.n_frames)]
            self._durations = durations
        return list(durations)

    @property
    def durations(self):
        """Each frame's delay in milliseconds (see delays)."""
        return [None if d is None else d * 10 for d in self.delays]

    def _delay(self, frame):
        code, delay = self._dec.delay(frame)
        if not self.is_animated and code != _CLOSED:
            return 0
        if code == _OK:
            return delay
        if code == _ERR_SHORT_DATA:
            return None
        raise self._error(code, f"cannot read the delay of frame {frame}")

    @property
    def colour_table(self):
        """The colour table of an animation as a list of (r, g, b); None for a
        still image."""
        code, colors = self._dec.color_map()
        if not self.is_animated and code != _CLOSED:
            return None
        if code != _OK:
            raise self._error(code, "cannot read the colour table")
        if colors is None:
            return []
        return [tuple(colors[i:i + 3]) for i in range(0, len(colors), 3)]

    def info_record(self, tag):
        """The body of the first additional-info record with this tag (the
        file's tags are 16 bits), or None when the file has none."""
        tag = _integer(tag, "tag")
        if not 0 <= tag <= 0xFFFFFFFF:
            raise self._error(_ERR_INVALID, f"tag {tag} is outside 0 to 0xFFFFFFFF")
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
        data = self._dec.data
        if data is None:
            raise self._error(_CLOSED, "cannot read the info records")
        records = {}
        for tag in _info_tags(data, self._header["body_offset"], self.has_alpha):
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
        frame, width, height = self._check_request(frame, size, mode)
        code, out = self._dec.decode(frame, width, height, mode)
        if code != _OK:
            raise self._decode_error(code, frame)
        return out

    def _decode_into(self, rows, frame, size, mode):
        """Decodes a 4-byte mode into memory given as the address of an
        array of row pointers (Pillow's image memory); returns the delay."""
        frame, width, height = self._check_request(frame, size, mode)
        code, delay = self._dec.decode_rows(frame, width, height, mode, rows)
        if code != _OK:
            raise self._decode_error(code, frame)
        return delay

    def _check_request(self, frame, size, mode):
        """(frame, width, height) of a decode request, or the error that
        refuses it."""
        self._check_open(f"cannot decode frame {frame}")
        frame = _integer(frame, "frame")
        if size is None:
            width, height = self.width, self.height
            if width < 1 or height < 1:
                raise self._error(_ERR_INVALID, f"the image header gives a {width}x{height} "
                                  "picture, which has no pixels to decode")
        else:
            width, height = size
            width, height = _integer(width, "width"), _integer(height, "height")
            if not (1 <= width <= _MAX_SIDE and 1 <= height <= _MAX_SIDE):
                raise self._error(_ERR_INVALID, f"output size {width}x{height} is outside 1 "
                                  f"to {_MAX_SIDE} in a side")
        if mode not in MODES:
            raise self._error(_ERR_INVALID, f"unknown mode {mode!r} ({', '.join(MODES)})")
        if not 0 <= frame < self.n_frames:
            raise self._error(_ERR_INVALID,
                              f"frame {frame} is out of range ({self.n_frames} frames)")
        return frame, width, height

    def _check_open(self, what):
        if self._dec.size == _CLOSED:
            raise self._error(_CLOSED, what)

    def _decode_error(self, code, frame):
        if code == _ERR_SHORT_DATA:
            self._update_complete()
            reason = (f"frame {frame} has not arrived completely "
                      f"({self._complete} of {self.n_frames} frames complete)")
        elif code == _ERR_CORRUPT:
            reason = f"malformed data in the records up to frame {frame}"
        elif code == 5:
            reason = f"the HEVC decoder gave no picture of frame {frame}"
        elif code == _ERR_INVALID:
            reason = (f"frame {frame}: the decoded picture is missing or smaller than the "
                      f"image's {self.width}x{self.height}, or too large to scale (above 32768 "
                      "in a side)")
        else:
            reason = f"frame {frame} cannot be decoded"
        return self._error(code, reason)

    def _error(self, code, reason):
        if code == _CLOSED:
            code, reason = _ERR_INVALID, f"{reason}: the image is closed"
        return error_for(code, reason, self.filename, self._complete)

    # -- lifetime -------------------------------------------------------

    def close(self):
        """Releases the decoder handle and the file's bytes; every later
        call raises InvalidError. Closing twice does nothing."""
        self._dec.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        kind = "animated" if self.is_animated else "still"
        alpha = " with alpha" if self.has_alpha else ""
        name = f" {self.filename!r}" if self.filename else ""
        closed = ", closed" if self._dec.size == _CLOSED else ""
        return (f"<vellum.Image{name} {self.width}x{self.height} {kind}{alpha}, "
                f"{self.n_frames} frame(s), {self._complete} complete{closed}>")


def _integer(value, what):
    """value as an int; TypeError for what is not an integer."""
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}") from None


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
