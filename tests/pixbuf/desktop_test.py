# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Tests of the MIME type and of both thumbnailer entries, run as a file
manager runs them. The environment comes from make_test_env.sh through ctest
(a MIME database with image/x-vellum in XDG_DATA_DIRS, a loaders cache naming
the built module).

Usage: desktop_test.py VELLUM SAMPLES_DIR ENTRIES_DIR
  ENTRIES_DIR holds pixbuf/vellum.thumbnailer and vellum/vellum.thumbnailer.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

from pixbuf_test_support import pixels, reference  # noqa: E402

VELLUM = ""
SAMPLES = ""
ENTRIES = ""
NAMES = ["photo", "alpha", "animation"]


def content_type(path, env=None):
    out = subprocess.run(["gio", "info", "-a", "standard::content-type", path], check=True,
                         capture_output=True, text=True, env=env)
    for line in out.stdout.splitlines():
        if "standard::content-type:" in line:
            return line.split(":", 3)[-1].strip()
    raise AssertionError("no content type in: " + out.stdout)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return struct.unpack(">II", head[16:24])


def entry(kind):
    fields = {}
    with open(os.path.join(ENTRIES, kind, "vellum.thumbnailer")) as f:
        lines = f.read().splitlines()
    assert lines[0] == "[Thumbnailer Entry]", lines
    for line in lines[1:]:
        key, _, value = line.partition("=")
        fields[key] = value
    return fields


class MimeType(unittest.TestCase):
    def test_samples_by_name_and_by_content(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name in NAMES:
                with self.subTest(name):
                    path = os.path.join(SAMPLES, name + ".vlm")
                    self.assertEqual(content_type(path), "image/x-vellum")
                    bare = os.path.join(tmp, name)
                    shutil.copy(path, bare)
                    self.assertEqual(content_type(bare), "image/x-vellum")
                    # The type comes from the scratch database: without it the
                    # same bytes are not recognised.
                    empty = os.path.join(tmp, "empty")
                    os.makedirs(empty, exist_ok=True)
                    env = dict(os.environ, XDG_DATA_DIRS=empty, XDG_DATA_HOME=empty)
                    self.assertNotEqual(content_type(bare, env), "image/x-vellum")

    def test_other_content_is_not_taken_by_the_magic(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "notes")
            with open(path, "wb") as f:
                f.write(b"VELLUX is not a picture\n" + bytes(range(256)))
            self.assertNotEqual(content_type(path), "image/x-vellum")


class Thumbnailers(unittest.TestCase):
    """Each entry's Exec line, with %s, %u, %i and %o filled in."""

    def run_entry(self, kind, source, out, size):
        fields = entry(kind)
        self.assertEqual(fields["MimeType"], "image/x-vellum;")
        argv = fields["Exec"].split()
        self.assertEqual(argv[0], fields["TryExec"])
        if kind == "vellum":
            # The entry runs the installed tool; the test runs the built one.
            self.assertEqual(argv[0], "vellum")
            argv[0] = VELLUM
        subst = {"%s": str(size), "%u": "file://" + os.path.abspath(source),
                 "%i": source, "%o": out}
        argv = [subst.get(a, a) for a in argv]
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)

    def test_both_entries_write_a_png_inside_the_box(self):
        with tempfile.TemporaryDirectory() as tmp:
            for kind in ("pixbuf", "vellum"):
                for name in NAMES:
                    for size in (128, 64):
                        with self.subTest(kind=kind, name=name, size=size):
                            source = os.path.join(tmp, name + ".vlm")
                            shutil.copy(os.path.join(SAMPLES, name + ".vlm"), source)
                            out = os.path.join(tmp, "%s-%s-%d.png" % (kind, name, size))
                            self.run_entry(kind, source, out, size)
                            w, h = png_size(out)
                            src = GdkPixbuf.Pixbuf.get_file_info(source)
                            # Every sample is larger than the box: the longer
                            # side fills it, the aspect ratio is kept.
                            self.assertEqual(max(w, h), size)
                            self.assertAlmostEqual(w / h, src[1] / src[2], delta=1.5 / min(w, h))
                            # Decoded by the library at the thumbnail's size.
                            alpha = name == "alpha"
                            thumb = GdkPixbuf.Pixbuf.new_from_file(out)
                            self.assertEqual(thumb.get_has_alpha(), alpha)
                            self.assertEqual(pixels(thumb), reference(VELLUM, source, alpha,
                                                                      (w, h)))


def main():
    global VELLUM, SAMPLES, ENTRIES
    VELLUM, SAMPLES, ENTRIES = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
