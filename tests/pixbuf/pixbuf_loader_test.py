# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Tests of the gdk-pixbuf loader through GdkPixbuf itself.

Every decoded frame is compared byte for byte with what `vellum decode --raw`
writes for the same request. The environment (GDK_PIXBUF_MODULE_FILE naming
the built module, XDG_DATA_DIRS with the image/x-vellum MIME type) comes from
make_test_env.sh through ctest.

Usage: pixbuf_loader_test.py VELLUM SAMPLES_DIR ENV_DIR
  ENV_DIR: make_test_env.sh's output, which holds anim-alpha.vlm.
"""
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402

import pixbuf_test_support as support  # noqa: E402
from pixbuf_test_support import pixels, read  # noqa: E402

VELLUM = ""
SAMPLES = ""
ENV = ""
TAG_FRAME = 0xFFE0


def sample(name):
    return os.path.join(SAMPLES, name + ".vlm")


def reference(path, alpha, size=None, frame=0, raw=None):
    return support.reference(VELLUM, path, alpha, size, frame, raw)


def info(path):
    out = subprocess.run([VELLUM, "info", "--json", path], check=True, capture_output=True)
    return json.loads(out.stdout)


def frame_layout(data):
    """(first record, payload start, payload end, end of the frame's records)
    of each frame, from the file's own layout: the header at offset 6, then
    tagged segments."""
    flags = data[8] | data[9] << 8 | data[10] << 16
    alpha = bool(flags & 0x20)
    pos = 25 + 3 * struct.unpack_from("<H", data, 23)[0] if flags & 0x40 else 21
    frames = []
    while pos + 4 <= len(data):
        tag, length = struct.unpack_from("<HH", data, pos)
        if tag != TAG_FRAME:
            pos += length + 4
            continue
        start = pos
        offset = data[pos + 2]
        size, = struct.unpack_from("<I", data, pos + 3)
        pos += offset + size
        payload = (start + offset, pos)
        if alpha:
            pos += data[pos + 2] + struct.unpack_from("<I", data, pos + 3)[0]
        frames.append((start, payload[0], payload[1], pos))
    return frames


def frame_ends(data):
    return [f[3] for f in frame_layout(data)]


class Feed:
    """A PixbufLoader fed in chunks, with the order of its signals."""

    def __init__(self, data, chunks, by_type, size=None):
        self.events = []
        self.written = 0
        loader = GdkPixbuf.PixbufLoader.new_with_type("vellum") if by_type else \
            GdkPixbuf.PixbufLoader()
        self.loader = loader
        loader.connect("size-prepared", self._size_prepared, size)
        loader.connect("area-prepared", lambda l: self.events.append(("prepared", self.written)))
        loader.connect("area-updated", self._updated)
        pos = 0
        for n in chunks:
            piece = data[pos:pos + n]
            pos += n
            self.written = pos
            loader.write(piece)
        assert pos == len(data)
        loader.close()

    def _size_prepared(self, loader, width, height, size):
        self.events.append(("size", self.written, width, height))
        if size:
            loader.set_size(*size)

    def _updated(self, loader, x, y, w, h):
        anim = loader.get_animation()
        self.events.append(("updated", self.written, (x, y, w, h),
                            anim.get_iter(None).on_currently_loading_frame()))

    def kinds(self):
        return [e[0] for e in self.events]

    def check_delivery(self, test, ends, max_chunk):
        """Each frame is announced once its records are complete, and soon
        after: the loader may wait for an eighth of the bytes since the last
        frame (plus the write that brings them) before it looks again."""
        progress = [e[1] for e in self.events if e[0] == "prepared"]
        updated = [e[1] for e in self.events if e[0] == "updated"]
        test.assertEqual(len(updated), len(ends))
        for k, (at, end) in enumerate(zip(updated, ends)):
            test.assertGreaterEqual(at, end, "frame %d announced before it is complete" % k)
            since = progress[0] if k == 0 else updated[k - 1]
            test.assertLessEqual(at - end, (at - since) // 8 + max_chunk, "frame %d late" % k)
        return updated


def one_byte(data):
    return [1] * len(data)


def random_chunks(data, seed):
    rng = random.Random(seed)
    chunks = []
    left = len(data)
    while left:
        n = min(left, rng.choice([1, 2, 3, 7, 64, 500, 1500, 5000]))
        chunks.append(n)
        left -= n
    return chunks


def animation_frames(anim, count=None):
    """(pixels, delay) of each frame, played by the animation's iterator on a
    clock that advances by exactly each delay; one frame past the end to
    check the loop."""
    t = GLib.TimeVal()
    t.tv_sec, t.tv_usec = 1000, 0
    it = anim.get_iter(t)
    frames = []
    for _ in range((count or ANIMATION_FRAMES) + 1):
        frames.append((pixels(it.get_pixbuf()), it.get_delay_time()))
        usec = t.tv_usec + it.get_delay_time() * 1000
        t.tv_sec, t.tv_usec = t.tv_sec + usec // 1000000, usec % 1000000
        it.advance(t)
    return frames


ANIMATION_FRAMES = 0


class StillImages(unittest.TestCase):
    CASES = [("photo", False), ("alpha", True)]

    def test_new_from_file_gives_the_tools_bytes(self):
        for name, alpha in self.CASES + [("animation", False)]:
            with self.subTest(name):
                pb = GdkPixbuf.Pixbuf.new_from_file(sample(name))
                meta = info(sample(name))
                self.assertEqual((pb.get_width(), pb.get_height()), (meta["width"], meta["height"]))
                self.assertEqual(pb.get_has_alpha(), alpha)
                self.assertEqual(pb.get_n_channels(), 4 if alpha else 3)
                self.assertEqual(pixels(pb), reference(sample(name), alpha))

    def test_alpha_is_not_premultiplied(self):
        pb = GdkPixbuf.Pixbuf.new_from_file(sample("alpha"))
        px = pixels(pb)
        alphas = px[3::4]
        # The disc's soft edge has partial alpha, and its colour bytes there
        # are not scaled down to at most alpha.
        self.assertTrue(any(0 < a < 255 for a in alphas))
        above = sum(1 for i in range(0, len(px), 4)
                    if 0 < px[i + 3] < 128 and max(px[i:i + 3]) > px[i + 3])
        self.assertGreater(above, 0)
        self.assertEqual(px, reference(sample("alpha"), True))
        self.assertNotEqual(px, reference(sample("alpha"), True, raw="rgba-premultiplied"))

    def test_at_size_decodes_at_the_requested_size(self):
        cases = [
            ("photo", False, 100, 100, True, (100, 75)),
            ("photo", False, 50, 200, False, (50, 200)),
            ("alpha", True, 64, 64, True, (64, 48)),
            ("photo", False, 640, 480, True, (640, 480)),  # enlarged
            ("animation", False, 33, 17, False, (33, 17)),
        ]
        for name, alpha, w, h, keep, size in cases:
            with self.subTest(name=name, request=(w, h, keep)):
                pb = GdkPixbuf.Pixbuf.new_from_file_at_scale(sample(name), w, h, keep)
                self.assertEqual((pb.get_width(), pb.get_height()), size)
                # A full decode scaled by gdk-pixbuf would not give the
                # library's scaled bytes.
                self.assertEqual(pixels(pb), reference(sample(name), alpha, size))


class Animation(unittest.TestCase):
    def test_frames_and_delays(self):
        path = sample("animation")
        meta = info(path)
        anim = GdkPixbuf.PixbufAnimation.new_from_file(path)
        self.assertFalse(anim.is_static_image())
        self.assertEqual((anim.get_width(), anim.get_height()), (meta["width"], meta["height"]))
        frames = animation_frames(anim)
        n = meta["frameCount"]
        for k in range(n):
            with self.subTest(frame=k):
                self.assertEqual(frames[k][0], reference(path, False, frame=k))
                self.assertEqual(frames[k][1], meta["frames"][k]["delay"] * 10)
        self.assertEqual(frames[n], frames[0])  # loops
        self.assertEqual(pixels(anim.get_static_image()), frames[0][0])

    def test_animation_with_alpha_plane(self):
        path = os.path.join(ENV, "anim-alpha.vlm")
        data = read(path)
        want = [(reference(path, True, frame=k), d) for k, d in ((0, 70), (1, 30))]
        self.assertNotEqual(want[0][0], want[1][0])
        anim = GdkPixbuf.PixbufAnimation.new_from_file(path)
        self.assertTrue(anim.get_static_image().get_has_alpha())
        self.assertEqual(animation_frames(anim, 2), want + want[:1])
        feed = Feed(data, one_byte(data), by_type=True)
        feed.check_delivery(self, frame_ends(data), 1)
        self.assertEqual(animation_frames(feed.loader.get_animation(), 2), want + want[:1])

    def test_still_is_a_static_animation(self):
        anim = GdkPixbuf.PixbufAnimation.new_from_file(sample("photo"))
        self.assertTrue(anim.is_static_image())
        self.assertEqual(pixels(anim.get_static_image()), reference(sample("photo"), False))


class Incremental(unittest.TestCase):
    def check_still(self, name, alpha, feed, size=None):
        data = read(sample(name))
        kinds = feed.kinds()
        self.assertEqual(kinds.count("size"), 1)
        self.assertEqual(kinds.count("prepared"), 1)
        self.assertLess(kinds.index("size"), kinds.index("prepared"))
        self.assertLess(kinds.index("prepared"), kinds.index("updated"))
        pb = feed.loader.get_pixbuf()
        if size:
            self.assertEqual((pb.get_width(), pb.get_height()), size)
        self.assertEqual(pixels(pb), reference(sample(name), alpha, size))

    def test_still_in_one_byte_writes(self):
        for name, alpha in StillImages.CASES:
            with self.subTest(name):
                data = read(sample(name))
                feed = Feed(data, one_byte(data), by_type=True)
                self.check_still(name, alpha, feed)
                # Prepared once the header is complete, updated once the
                # frame's records are.
                prepared = [e for e in feed.events if e[0] == "prepared"][0]
                self.assertEqual(prepared[1], 21)
                feed.check_delivery(self, frame_ends(data), 1)
                updated = [e for e in feed.events if e[0] == "updated"]
                self.assertEqual(updated[0][2], (0, 0, info(sample(name))["width"],
                                                 info(sample(name))["height"]))

    def test_still_in_random_chunks_sniffed_and_scaled(self):
        for seed in range(4):
            for name, alpha in StillImages.CASES:
                with self.subTest(name=name, seed=seed):
                    data = read(sample(name))
                    size = (40 + seed * 13, 30 + seed * 7)
                    feed = Feed(data, random_chunks(data, seed), by_type=seed % 2 == 0, size=size)
                    self.check_still(name, alpha, feed, size)

    def test_animation_frames_arrive_with_their_records(self):
        path = sample("animation")
        data = read(path)
        meta = info(path)
        ends = frame_ends(data)
        self.assertEqual(len(ends), meta["frameCount"])
        for mode, chunks in [("1-byte", one_byte(data)), ("random", random_chunks(data, 7))]:
            with self.subTest(mode):
                feed = Feed(data, chunks, by_type=True)
                updated = [e for e in feed.events if e[0] == "updated"]
                feed.check_delivery(self, ends, max(chunks))
                # While frames are missing, the iterator stays on the frame
                # being loaded.
                self.assertTrue(updated[0][3])
                self.assertFalse(feed.loader.get_animation().get_iter(None)
                                 .on_currently_loading_frame())
                frames = animation_frames(feed.loader.get_animation())
                for k in range(len(ends)):
                    self.assertEqual(frames[k][0], reference(path, False, frame=k))
                    self.assertEqual(frames[k][1], meta["frames"][k]["delay"] * 10)

    def test_many_small_segments_before_the_frame(self):
        # 200,000 five-byte info records between the header and the frame:
        # the loader stops checking after every write but still finds the
        # frame, also when it completes in the very last write.
        photo = read(sample("photo"))
        data = photo[:21] + struct.pack("<HHB", 0x0101, 1, 0) * 200000 + photo[21:]
        for chunks in ([4096] * (len(data) // 4096) + [len(data) % 4096],
                       random_chunks(data, 5)):
            with self.subTest(chunks=len(chunks)):
                feed = Feed(data, chunks, by_type=True)
                feed.check_delivery(self, frame_ends(data), max(chunks))
                self.assertEqual(pixels(feed.loader.get_pixbuf()),
                                 reference(sample("photo"), False))

    def test_animation_scaled_in_random_chunks(self):
        path = sample("animation")
        data = read(path)
        feed = Feed(data, random_chunks(data, 3), by_type=False, size=(80, 60))
        anim = feed.loader.get_animation()
        self.assertEqual((anim.get_width(), anim.get_height()), (80, 60))
        frames = animation_frames(anim)
        for k in (0, 5, ANIMATION_FRAMES - 1):
            self.assertEqual(frames[k][0], reference(path, False, (80, 60), frame=k))


class Failures(unittest.TestCase):
    """Every failure is a GError from the gdk-pixbuf domain with a message."""

    def variants(self):
        photo = read(sample("photo"))
        anim = read(sample("animation"))
        alpha = read(sample("alpha"))
        first, payload, payload_end, _ = frame_layout(photo)[0]

        def patch(data, at, raw):
            return data[:at] + raw + data[at + len(raw):]

        return [
            ("empty", b"", "empty"),
            ("header cut", photo[:15], "truncated"),
            ("photo cut in its frame", photo[:len(photo) // 2], "truncated"),
            ("photo one byte short", photo[:-1], "truncated"),
            ("alpha record cut", alpha[:frame_ends(alpha)[0] - 1], "truncated"),
            ("animation cut after frame 4", anim[:frame_ends(anim)[4] + 10], "truncated"),
            ("wrong magic", patch(photo, 0, b"VELLUX"), "Not a VELLUM image"),
            ("wrong sync byte", patch(photo, 11, b"\x00"), "corrupt"),
            ("version 2", patch(photo, 20, b"\x02"), "unsupported"),
            ("width 0", patch(photo, 14, b"\x00\x00\x00"), "empty image"),
            ("65535 x 65535", patch(photo, 14, b"\xff\xff\x00\xff\xff\x00"), "limit"),
            ("70000 wide", patch(photo, 14, b"\x70\x11\x01"), "above 65535"),
            ("no frames", patch(photo, 8, b"\x00"), "no frame"),
            ("payload size 0", patch(photo, first + 3, b"\x00\x00\x00\x00"), "corrupt"),
            ("payload without start codes",
             patch(photo, payload, b"\xff" * (payload_end - payload)), "cannot be decoded"),
        ]

    def assert_pixbuf_error(self, err, words):
        self.assertEqual(err.domain, "gdk-pixbuf-error-quark")
        self.assertIn(words.lower(), err.message.lower())

    def test_new_from_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, data, words in self.variants():
                with self.subTest(name):
                    path = os.path.join(tmp, "bad.vlm")
                    with open(path, "wb") as f:
                        f.write(data)
                    if not data:
                        # gdk-pixbuf refuses an empty file before any loader.
                        with self.assertRaises(GLib.Error):
                            GdkPixbuf.Pixbuf.new_from_file(path)
                        continue
                    with self.assertRaises(GLib.Error) as caught:
                        GdkPixbuf.Pixbuf.new_from_file(path)
                    self.assert_pixbuf_error(caught.exception, words)
                    with self.assertRaises(GLib.Error) as caught:
                        GdkPixbuf.PixbufAnimation.new_from_file(path)
                    self.assert_pixbuf_error(caught.exception, words)

    def test_loader_in_chunks(self):
        for name, data, words in self.variants():
            for chunks in (one_byte(data), random_chunks(data, 11)):
                with self.subTest(name, chunks=len(chunks)):
                    with self.assertRaises(GLib.Error) as caught:
                        Feed(data, chunks, by_type=True)
                    self.assert_pixbuf_error(caught.exception, words)

    def test_truncated_animation_keeps_its_complete_frames(self):
        path = sample("animation")
        data = read(path)
        cut = data[:frame_ends(data)[4] + 10]
        loader = GdkPixbuf.PixbufLoader.new_with_type("vellum")
        loader.write(cut)
        with self.assertRaises(GLib.Error):
            loader.close()
        t = GLib.TimeVal()
        t.tv_sec, t.tv_usec = 50, 0
        it = loader.get_animation().get_iter(t)
        seen = []
        for _ in range(6):
            seen.append(pixels(it.get_pixbuf()))
            t.tv_usec += 100000  # each frame's delay: the five complete frames loop
            it.advance(t)
        want = [reference(path, False, frame=k) for k in range(5)]
        self.assertEqual(seen, want + want[:1])


def with_records(data, records):
    """photo.vlm's bytes with (tag, body) records right after its 21-byte
    image header, where a picture's metadata goes; a frame's payload offset
    counts from its own record, so the file stays valid."""
    body = b"".join(struct.pack("<HH", tag, len(b)) + b for tag, b in records)
    return data[:21] + body + data[21:]


def exif_with_orientation(value):
    """A big-endian EXIF TIFF structure with one entry, the Orientation."""
    return (b"MM\0*" + struct.pack(">IH", 8, 1) + struct.pack(">HHIHH", 0x0112, 3, 1, value, 0)
            + bytes(4))


class Metadata(unittest.TestCase):
    ICC = bytes(range(256)) * 3  # the loader hands the profile on as it is

    def test_profile_and_orientation_become_options(self):
        photo = read(sample("photo"))
        data = with_records(photo, [(0x4578, exif_with_orientation(6)), (0x584D, b"<x/>"),
                                    (0x4943, self.ICC)])
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "meta.vlm")
            with open(path, "wb") as f:
                f.write(data)
            loaded = [GdkPixbuf.Pixbuf.new_from_file(path)]
        for chunks in (one_byte(data), random_chunks(data, 5)):
            loaded.append(Feed(data, chunks, by_type=True).loader.get_pixbuf())
        for pixbuf in loaded:
            self.assertEqual(GLib.base64_decode(pixbuf.get_option("icc-profile")), self.ICC)
            self.assertEqual(pixbuf.get_option("orientation"), "6")
            self.assertEqual(pixels(pixbuf), reference(sample("photo"), False))
        # gdk-pixbuf turns the picture as the orientation says.
        turned = loaded[0].apply_embedded_orientation()
        self.assertEqual((turned.get_width(), turned.get_height()), (240, 320))

    def test_no_metadata_no_options(self):
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(sample("photo"))
        self.assertIsNone(pixbuf.get_option("icc-profile"))
        self.assertIsNone(pixbuf.get_option("orientation"))


class SizeLimit(unittest.TestCase):
    def claim(self, width, height):
        photo = read(sample("photo"))
        return photo[:14] + struct.pack("<I", width)[:3] + struct.pack("<I", height)[:3] + photo[20:]

    def error(self, data):
        with self.assertRaises(GLib.Error) as caught:
            Feed(data, [len(data)], by_type=True)
        return caught.exception.message

    def test_limit_is_16384_squared_and_named(self):
        # At the limit the header passes (the picture then fails to decode,
        # being 320 x 240); one pixel row more is refused by the limit.
        self.assertNotIn("limit", self.error(self.claim(16384, 16384)))
        message = self.error(self.claim(16384, 16385))
        self.assertIn("limit of 268435456 pixels (VELLUM_PIXBUF_MAX_PIXELS raises it)", message)

    def test_environment_variable_sets_the_limit(self):
        photo = read(sample("photo"))
        try:
            os.environ["VELLUM_PIXBUF_MAX_PIXELS"] = str(320 * 240 - 1)
            self.assertIn("limit of 76799 pixels", self.error(photo))
            os.environ["VELLUM_PIXBUF_MAX_PIXELS"] = str(320 * 240)
            loaded = Feed(photo, [len(photo)], by_type=True).loader.get_pixbuf()
            self.assertEqual(pixels(loaded), reference(sample("photo"), False))
            os.environ["VELLUM_PIXBUF_MAX_PIXELS"] = str(16384 * 16385)
            self.assertNotIn("limit", self.error(self.claim(16384, 16385)))
        finally:
            del os.environ["VELLUM_PIXBUF_MAX_PIXELS"]


def main():
    global VELLUM, SAMPLES, ENV, ANIMATION_FRAMES
    VELLUM, SAMPLES, ENV = sys.argv[1], sys.argv[2], sys.argv[3]
    ANIMATION_FRAMES = info(sample("animation"))["frameCount"]
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
