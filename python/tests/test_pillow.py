# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""The Pillow plugin against the tool and the C interface."""
import io
import random

import numpy as np
import pytest
from PIL import Image, ImageSequence

import vellum
import vellum.pillow
from c_reference import CDecoder
from conftest import SAMPLES, tool_raw


def test_open_and_tobytes_match_the_tool(all_files, tmp_path):
    for path in all_files:
        with Image.open(path) as im:
            v = vellum.open(path)
            assert im.format == "VELLUM" and im.size == v.size
            assert im.mode == ("RGBA" if v.has_alpha else "RGB")
            assert im.n_frames == v.n_frames and im.is_animated == (v.n_frames > 1)
            assert im.tobytes() == tool_raw(path, im.mode, tmp=tmp_path), path
            assert np.asarray(im).tobytes() == im.tobytes()


def test_pillow_without_row_pointers_decodes_through_a_frame(encoded, monkeypatch, tmp_path):
    # Pillow versions without ImagingCore.unsafe_ptrs get the frame's bytes
    # copied into the image instead.
    monkeypatch.setattr(vellum.pillow, "_HAVE_ROW_POINTERS", False)
    for name in ("odd", "alpha", "anim-alpha"):
        with Image.open(encoded[name]) as im:
            im.seek(im.n_frames - 1)
            assert im.tobytes() == tool_raw(encoded[name], im.mode, im.n_frames - 1,
                                            tmp=tmp_path), name
        with Image.open(encoded[name]) as im:
            im.thumbnail((40, 40))
            assert im.tobytes() == tool_raw(encoded[name], im.mode, 0, im.size, tmp=tmp_path)


def test_found_by_signature_not_by_name(tmp_path):
    data = (SAMPLES[0].parent / "alpha.vlm").read_bytes()
    other = tmp_path / "picture.bin"
    other.write_bytes(data)
    with Image.open(other) as a, Image.open(io.BytesIO(data)) as b:
        assert a.format == b.format == "VELLUM"
        assert a.tobytes() == b.tobytes()
    with pytest.raises(Image.UnidentifiedImageError):
        Image.open(io.BytesIO(b"VELLUX" + data[6:]))
    assert vellum.pillow._accept(data[:16])


def _c_frames(path):
    data = path.read_bytes()
    c = CDecoder(data)
    v = vellum.open(data)
    mode = "RGBA" if v.has_alpha else "RGB"
    frames = []
    for k in range(v.n_frames):
        pixels, delay = c.decode(k, v.width, v.height, mode)
        rc, walked = c.delay(k)
        assert rc == 0 and walked == delay
        frames.append((pixels, delay * 10))
    c.close()
    return frames


@pytest.mark.parametrize("name", ["anim", "anim-alpha"])
def test_sequence_and_random_seeks_match_the_c_interface(encoded, name):
    path = encoded[name]
    expected = _c_frames(path)
    with Image.open(path) as im:
        seen = [(f.tobytes(), f.info["duration"]) for f in ImageSequence.Iterator(im)]
        assert seen == expected
        rng = random.Random(14)
        for k in [rng.randrange(im.n_frames) for _ in range(40)] + [0, im.n_frames - 1, 0]:
            im.seek(k)
            assert im.tell() == k
            assert im.info["duration"] == expected[k][1], k  # before loading
            assert im.tobytes() == expected[k][0], k
            assert im.info["duration"] == expected[k][1], k
        with pytest.raises(EOFError):
            im.seek(im.n_frames)
    # The sample animation's durations too, which differ in its last frame.
    with Image.open(SAMPLES[0].parent / "animation.vlm") as im:
        durations = []
        for k in (11, 0, 11, 5):
            im.seek(k)
            durations.append(im.info["duration"])
        assert durations == [500, 100, 500, 100]


def _spy_decodes(monkeypatch):
    sizes = []
    original = vellum.Image._decode_into

    def spy(self, rows, frame, size, mode):
        sizes.append(tuple(size))
        return original(self, rows, frame, size, mode)

    monkeypatch.setattr(vellum.Image, "_decode_into", spy)
    return sizes


def test_thumbnail_asks_for_the_scaled_decode(encoded, monkeypatch, tmp_path):
    sizes = _spy_decodes(monkeypatch)
    for name, bound, expected in [("large", (128, 128), (128, 96)),
                                  ("alpha", (50, 50), (50, 38)),
                                  ("odd", (128, 40), (54, 40))]:
        sizes.clear()
        with Image.open(encoded[name]) as im:
            im.thumbnail(bound)
            assert im.size == expected
            assert sizes == [expected]  # one decode, at the thumbnail's size
            assert im.tobytes() == tool_raw(encoded[name], im.mode, 0, expected, tmp=tmp_path)
    # Pillow's own path when asked for it: a full decode, then a resize.
    sizes.clear()
    with Image.open(encoded["large"]) as im:
        im.thumbnail((128, 128), reducing_gap=None)
        assert sizes == [(400, 300)] and im.size == (128, 96)
    # An image that already fits is left alone.
    sizes.clear()
    with Image.open(encoded["rgb"]) as im:
        im.thumbnail((500, 500))
        assert im.size == (96, 64) and sizes == []


def test_draft_picks_a_covering_size_and_seeks_keep_it(encoded, monkeypatch, tmp_path):
    sizes = _spy_decodes(monkeypatch)
    with Image.open(encoded["large"]) as im:
        mode, box = im.draft("RGB", (100, 100))
        assert mode == "RGB" and im.size == (133, 100) and box == (0, 0, 133, 100)
        assert im.tobytes() == tool_raw(encoded["large"], "RGB", 0, (133, 100), tmp=tmp_path)
        assert im.draft("RGB", (50, 50)) is None  # loaded: no effect
    assert sizes == [(133, 100)]
    with Image.open(encoded["anim"]) as im:
        im.draft(None, (64, 48))
        im.seek(3)
        assert im.tobytes() == tool_raw(encoded["anim"], "RGB", 3, (64, 48), tmp=tmp_path)
        assert im.draft(None, (500, 500)) is None  # no enlarging


def test_truncated_files_raise(tmp_path):
    data = (SAMPLES[0].parent / "photo.vlm").read_bytes()
    cut = tmp_path / "cut.vlm"
    cut.write_bytes(data[:len(data) // 2])
    with Image.open(cut) as im:
        with pytest.raises(vellum.ShortDataError) as caught:
            im.load()
        assert isinstance(caught.value, OSError) and caught.value.filename == str(cut)
    cut.write_bytes(data[:15])
    with pytest.raises(vellum.ShortDataError):
        Image.open(cut)


def test_partly_received_animation_opens(encoded, tmp_path):
    data = encoded["anim"].read_bytes()
    v = vellum.open(data[:len(data) * 2 // 3])
    assert 0 < v.complete_frames < v.n_frames
    expected = _c_frames(encoded["anim"])
    with Image.open(io.BytesIO(data[:len(data) * 2 // 3])) as im:
        assert im.n_frames == v.n_frames
        for k in range(v.complete_frames):
            im.seek(k)
            assert im.tobytes() == expected[k][0]
        im.seek(v.complete_frames)
        with pytest.raises(vellum.ShortDataError) as caught:
            im.load()
        assert caught.value.complete_frames == v.complete_frames


def test_save_without_the_encoder_library_says_so(monkeypatch):
    monkeypatch.setattr(vellum._writer, "available", lambda: False)
    out = io.BytesIO()
    with pytest.raises(vellum.EncodeError, match="built without the encoder library"):
        Image.new("RGB", (8, 8)).save(out, "VELLUM")
    assert out.getvalue() == b""
