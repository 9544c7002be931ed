# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""The library's C interface called through ctypes, bypassing the package,
as a reference for frame bytes and delays."""
import ctypes
import os
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
LIBRARY = os.environ.get("VELLUM_LIBRARY",
                         str(ROOT / "build/release/src/api/libvellumDecoder.so"))

FORMATS = {"RGBA": (3, 4), "RGB": (1, 3)}


class OutputBuffer(ctypes.Structure):
    _fields_ = [("pOutBuf", ctypes.c_void_p), ("reserved", ctypes.c_int32),
                ("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("format", ctypes.c_int32), ("delayTime", ctypes.c_int32)]


lib = ctypes.CDLL(LIBRARY)
lib.vellumDecCreate.restype = ctypes.c_void_p
lib.vellumDecCreate.argtypes = [ctypes.c_char_p, ctypes.c_int32]
lib.vellumDecDestroy.argtypes = [ctypes.c_void_p]
lib.vellumDecodeImage.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32,
                                   ctypes.c_int32, ctypes.POINTER(OutputBuffer)]
lib.vellumGetDelayTime.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32,
                                    ctypes.c_int32, ctypes.POINTER(ctypes.c_int32)]
lib.vellumGetAdditionalInfo.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32,
                                         ctypes.c_uint32,
                                         ctypes.POINTER(ctypes.POINTER(ctypes.c_uint8)),
                                         ctypes.POINTER(ctypes.c_int32)]


class CDecoder:
    """One handle over one file's bytes."""

    def __init__(self, data):
        self.data = data
        self.handle = lib.vellumDecCreate(data, len(data))
        assert self.handle, "vellumDecCreate failed"

    def decode(self, frame, width, height, mode):
        fmt, bpp = FORMATS[mode]
        buf = ctypes.create_string_buffer(width * height * bpp)
        out = OutputBuffer(ctypes.cast(buf, ctypes.c_void_p), 0, width, height, fmt, 0)
        rc = lib.vellumDecodeImage(self.handle, self.data, len(self.data), frame,
                                    ctypes.byref(out))
        assert rc == 0, f"vellumDecodeImage gave {rc}"
        return buf.raw, out.delayTime

    def delay(self, frame):
        d = ctypes.c_int32(-1)
        rc = lib.vellumGetDelayTime(self.handle, self.data, len(self.data), frame,
                                     ctypes.byref(d))
        return rc, d.value

    def info_record(self, tag):
        """The body of the record with this tag, or None when there is none."""
        body, length = ctypes.POINTER(ctypes.c_uint8)(), ctypes.c_int32(0)
        rc = lib.vellumGetAdditionalInfo(self.handle, self.data, len(self.data), tag,
                                          ctypes.byref(body), ctypes.byref(length))
        if rc == 2:
            return None
        assert rc == 0, f"vellumGetAdditionalInfo gave {rc}"
        return ctypes.string_at(body, length.value)

    def close(self):
        lib.vellumDecDestroy(self.handle)
        self.handle = None
