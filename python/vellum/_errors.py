# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Exceptions for the decoder's result codes.

Each failing result code has its own class; all derive from VellumError,
which is an OSError, so code that catches Pillow's usual OSError for a bad
file catches these too. Every exception carries the file name (None for
bytes given directly), the result code and a reason in words. An argument
of the wrong type raises TypeError instead.
"""


class VellumError(OSError):
    """A call into the decoder failed.

    complete_frames: the number of leading frames whose data is complete,
    when the failure happened on an opened image; else None.
    """

    code = None
    code_name = None

    def __init__(self, reason, filename=None, complete_frames=None):
        where = filename if filename is not None else "<bytes>"
        self._message = f"{where}: {reason} ({self.code_name})"
        super().__init__(self._message)
        self.reason = reason
        self.filename = filename
        self.complete_frames = complete_frames

    def __str__(self):
        # OSError would print "[Errno None] None: FILE" once filename is set.
        return self._message


class InvalidError(VellumError, ValueError):
    """ERR_INVALID: the request does not fit the image (also a ValueError,
    as for an argument value that is refused), or the image is closed."""

    code, code_name = 2, "ERR_INVALID"


class CorruptError(VellumError):
    """ERR_CORRUPT: the data is malformed."""

    code, code_name = 3, "ERR_CORRUPT"


class UnsupportedError(VellumError):
    """ERR_UNSUPPORTED: the image uses a feature the decoder does not take."""

    code, code_name = 4, "ERR_UNSUPPORTED"


class DecodeError(VellumError):
    """ERR_DECODE: the HEVC decoder refused a frame's bitstream."""

    code, code_name = 5, "ERR_DECODE"


class ShortDataError(VellumError):
    """ERR_SHORT_DATA: the data ends too early; more bytes may fix it.

    complete_frames tells how many leading frames the data holds whole.
    """

    code, code_name = 7, "ERR_SHORT_DATA"


class CodecSetupError(VellumError):
    """ERR_CODEC_SETUP: the header is sound but no decoder could be set up."""

    code, code_name = 8, "ERR_CODEC_SETUP"


class EncodeError(VellumError):
    """Writing failed: the encoder library refused a request or could not
    encode. code and code_name are its result (VELLUM_ENC_ERR_*): 1
    ERR_ARGUMENT (a value out of its range, also the writer's own checks of
    what it is given), 2 ERR_ORDER, 3 ERR_LIMIT (beyond what the file can
    hold), 4 ERR_ENCODER (libx265 failed), 5 ERR_WRITE, 6 ERR_MEMORY; None
    when the package was built without the encoder library."""

    ARGUMENT = 1
    _NAMES = {None: "no encoder library", 1: "ERR_ARGUMENT", 2: "ERR_ORDER", 3: "ERR_LIMIT", 4: "ERR_ENCODER",
              5: "ERR_WRITE", 6: "ERR_MEMORY"}

    def __init__(self, reason, filename=None, code=ARGUMENT):
        self.code = code
        self.code_name = self._NAMES.get(code, f"encoder result {code}")
        super().__init__(reason, filename)


_BY_CODE = {cls.code: cls for cls in (InvalidError, CorruptError, UnsupportedError, DecodeError,
                                      ShortDataError, CodecSetupError)}


def error_for(code, reason, filename=None, complete_frames=None):
    """The exception for a failing result code."""
    cls = _BY_CODE.get(code)
    if cls is None:
        err = VellumError(f"{reason} (result {code})", filename, complete_frames)
        err.code = code
        return err
    return cls(reason, filename, complete_frames)
