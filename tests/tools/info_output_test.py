#!/usr/bin/env python3
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Runs `vellum info` and `vellum info --json` on the samples and on damaged
# copies, parses the JSON and checks its fields against how
# samples/make-samples.sh made each file.
# Usage: info_output_test.py VELLUM SAMPLES_DIR
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

VELLUM = sys.argv[1] if len(sys.argv) > 1 else "vellum"
SAMPLES = sys.argv[2] if len(sys.argv) > 2 else "samples"

PHOTO_TEXT = "Synthetic sample: Mandelbrot set, 320x240, by vellum encode"
ANIMATION_TEXT = "Synthetic sample: test pattern, 12 frames, delays in 1/100 s"


def run(*args):
    return subprocess.run([VELLUM, *args], capture_output=True, check=False)


def info_json(path):
    result = run("info", "--json", path)
    if result.returncode != 0:
        raise AssertionError(f"info --json {path}: status {result.returncode}: {result.stderr!r}")
    return json.loads(result.stdout)


def sample(name):
    return os.path.join(SAMPLES, name + ".vlm")


class InfoJson(unittest.TestCase):
    def check_common(self, j, path, width, height, image_type, frames):
        self.assertEqual(j["schema"], 2)
        self.assertEqual(j["file"], path)
        self.assertEqual(j["fileSize"], os.path.getsize(path))
        self.assertEqual((j["width"], j["height"]), (width, height))
        self.assertEqual(j["imageType"], image_type)
        self.assertEqual(j["chroma"], "4:2:0")
        self.assertFalse(j["fullRange"])
        self.assertFalse(j["rgbPlanes"])
        self.assertEqual(j["requestableFrames"], frames)
        self.assertEqual(j["completeFrames"], frames)
        self.assertFalse(j["partial"])
        self.assertEqual(j["incompleteResult"], "OK")
        self.assertEqual([f["index"] for f in j["frames"]], list(range(frames)))
        self.assertTrue(all(f["complete"] for f in j["frames"]))
        self.assertTrue(all(f["colorBytes"] > 0 for f in j["frames"]))
        # One spelling throughout: US, as in colorCount.
        self.assertNotIn("colour", json.dumps(j).lower().replace(ANIMATION_TEXT.lower(), ""))
        self.assertEqual(j["segments"]["status"], "complete")
        self.assertEqual(j["segments"]["endOffset"], j["fileSize"])

    def test_photo(self):
        path = sample("photo")
        j = info_json(path)
        self.check_common(j, path, 320, 240, 0, 1)
        self.assertEqual(j["imageTypeName"], "still")
        self.assertFalse(j["animated"])
        self.assertFalse(j["alpha"])
        self.assertEqual(j["flagsLow"], 1)
        self.assertEqual(j["frameCount"], 1)
        self.assertNotIn("delay", j["frames"][0])
        self.assertNotIn("colors", j)
        # The info record follows the 21-byte header directly.
        self.assertEqual(j["infoRecords"], [
            {"tag": 0x0100, "offset": 21, "length": len(PHOTO_TEXT), "beforeHeader": False,
             "text": PHOTO_TEXT}])

    def test_alpha(self):
        path = sample("alpha")
        j = info_json(path)
        self.check_common(j, path, 201, 151, 1, 1)
        self.assertTrue(j["alpha"])
        self.assertFalse(j["animated"])
        self.assertGreater(j["frames"][0]["alphaBytes"], 0)
        self.assertEqual(j["infoRecords"], [])

    def test_animation(self):
        path = sample("animation")
        j = info_json(path)
        self.check_common(j, path, 160, 120, 3, 12)
        self.assertTrue(j["animated"])
        self.assertEqual(j["frameCount"], 12)
        self.assertEqual([f["delay"] for f in j["frames"]], [10] * 11 + [50])
        self.assertEqual(j["colorResult"], "OK")
        self.assertEqual(j["colorCount"], 2)
        self.assertEqual(j["colors"], [[0, 0, 0], [255, 255, 255]])
        [record] = j["infoRecords"]
        self.assertEqual(record["tag"], 0x0200)
        self.assertEqual(record["text"], ANIMATION_TEXT)
        # Placed after the last frame: the record ends the file.
        self.assertEqual(record["offset"] + 4 + record["length"], j["fileSize"])

    def test_metadata_records(self):
        # EXIF (big-endian, orientation 8), XMP and an ICC profile put right
        # after photo.vlm's 21-byte header; the frame's payload offset counts
        # from its own record, so the file stays valid.
        exif = (b"MM\0*" + (8).to_bytes(4, "big") + (1).to_bytes(2, "big")
                + bytes.fromhex("0112 0003 00000001 0008 0000") + bytes(4))
        xmp = b"<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"
        icc = bytes(132)
        records = b"".join(tag.to_bytes(2, "little") + len(body).to_bytes(2, "little") + body
                           for tag, body in [(0x4578, exif), (0x584D, xmp), (0x4943, icc)])
        data = pathlib.Path(sample("photo")).read_bytes()
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "meta.vlm")
            pathlib.Path(path).write_bytes(data[:21] + records + data[21:])
            j = info_json(path)
        self.assertEqual(j["exif"], {"bytes": len(exif), "orientation": 8})
        self.assertEqual(j["xmp"], {"bytes": len(xmp)})
        self.assertEqual(j["iccProfile"], {"bytes": 132})
        self.assertEqual([r.get("name") for r in j["infoRecords"]],
                         ["exif", "xmp", "icc profile", None])
        plain = info_json(sample("photo"))
        self.assertFalse({"exif", "xmp", "iccProfile"} & plain.keys())

    def test_partly_received_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = pathlib.Path(sample("animation")).read_bytes()
            path = os.path.join(tmp, "part.vlm")
            pathlib.Path(path).write_bytes(data[: len(data) // 2])
            j = info_json(path)
            self.assertTrue(j["partial"])
            self.assertEqual(j["incompleteResult"], "ERR_SHORT_DATA")
            complete = j["completeFrames"]
            self.assertTrue(0 < complete < 12)
            self.assertEqual([f["complete"] for f in j["frames"]],
                             [True] * complete + [False] * (12 - complete))
            self.assertEqual(j["segments"]["status"], "truncated")

    def test_file_name_that_is_not_utf8(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp.encode(), b"\xff\"name.vlm")
            pathlib.Path(os.fsdecode(path)).write_bytes(pathlib.Path(sample("alpha")).read_bytes())
            result = subprocess.run([VELLUM.encode(), b"info", b"--json", path],
                                    capture_output=True, check=False)
            self.assertEqual(result.returncode, 0, result.stderr)
            j = json.loads(result.stdout)
            self.assertTrue(j["file"].endswith("\ufffd\"name.vlm"))


class SeveralFiles(unittest.TestCase):
    def test_every_file_is_reported(self):
        paths = [sample("photo"), "no-such-file.vlm", sample("animation")]
        result = run("info", "--json", *paths)
        # The failure is reported and sets the status; the others still print.
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode().count("\n"), 1)
        self.assertTrue(result.stderr.decode().startswith("no-such-file.vlm: "))
        reports = json.loads(result.stdout)
        self.assertEqual([r["file"] for r in reports], [paths[0], paths[2]])
        text = run("info", sample("alpha"), sample("photo"))
        self.assertEqual(text.returncode, 0, text.stderr)
        out = text.stdout.decode()
        self.assertIn("\n\n" + sample("photo") + ": ", out)
        self.assertTrue(out.startswith(sample("alpha") + ": "))


class InfoText(unittest.TestCase):
    def test_user_terms(self):
        # The text speaks of frames and planes; the raw header fields are
        # only in --json.
        out = run("info", sample("photo")).stdout.decode()
        self.assertNotIn("flagsLow", out)
        self.assertNotIn("flags:", out)
        self.assertIn("flagsLow", json.dumps(info_json(sample("photo"))))

    def test_samples(self):
        cases = {
            "photo": ["  size:          320 x 240", "  image type:    still",
                      "  frames:        1, all complete", "  alpha plane:   no",
                      f'tag 0x0100 at offset 21, {len(PHOTO_TEXT)} bytes: "{PHOTO_TEXT}"'],
            "alpha": ["  size:          201 x 151", "  image type:    still with alpha plane",
                      "  alpha plane:   yes", "  chroma:        4:2:0",
                      "  colour range:  limited"],
            "animation": ["  image type:    animated", "  frames:        12, all complete",
                          "     11     50  yes", "  colour table:  2 entries: (0,0,0) (255,255,255)",
                          "  info records:  1"],
        }
        for name, lines in cases.items():
            result = run("info", sample(name))
            self.assertEqual(result.returncode, 0, result.stderr)
            text = result.stdout.decode()
            self.assertTrue(text.startswith(sample(name) + ": "), text)
            for line in lines:
                self.assertIn(line, text, name)

    def test_long_file_name(self):
        # The first line holds the whole name, however long, and ends there.
        with tempfile.TemporaryDirectory() as tmp:
            directory = os.path.join(tmp, *(["d" * 200] * 3))
            os.makedirs(directory)
            path = os.path.join(directory, "alpha.vlm")
            pathlib.Path(path).write_bytes(pathlib.Path(sample("alpha")).read_bytes())
            result = run("info", path)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.decode().split("\n")
            self.assertEqual(lines[0], f"{path}: {os.path.getsize(path)} bytes")
            self.assertEqual(lines[1], "  size:          201 x 151")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
