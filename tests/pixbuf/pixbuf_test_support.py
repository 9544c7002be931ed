# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Helpers shared by the loader and desktop tests: the tool's reference
bytes and a pixbuf's pixels without row padding."""
import os
import subprocess
import tempfile


def read(path):
    with open(path, "rb") as f:
        return f.read()


def reference(vellum, path, alpha, size=None, frame=0, raw=None):
    """`vellum decode --raw` bytes for a request: RGBA with an alpha plane,
    RGB otherwise, unless raw names another format."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "ref.raw")
        raw = raw or ("rgba" if alpha else "rgb24")
        cmd = [vellum, "decode", path, "--raw", raw, "--frame", str(frame), "-o", out]
        if size:
            cmd += ["--size", "%dx%d" % size]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        return read(out)


def pixels(pixbuf):
    """The pixbuf's rows without padding."""
    row = pixbuf.get_width() * pixbuf.get_n_channels()
    stride = pixbuf.get_rowstride()
    data = pixbuf.get_pixels()
    return b"".join(data[y * stride:y * stride + row] for y in range(pixbuf.get_height()))
