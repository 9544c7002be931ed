# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""vellum.open and vellum.Image against the tool and the C interface."""
import pathlib
import re

import numpy as np
import pytest

import vellum
import vellum.pillow
from conftest import ROOT, SAMPLES, run_tool, tool_info, tool_raw
from vellum import _image


def test_container_constants_are_the_librarys():
    """The package's copies of the container's constants are its header's."""
    header = (ROOT / "src/container/format_constants.h").read_text()

    def value(name):
        found = re.search(rf"\b{name}\s*=\s*(0x[0-9A-Fa-f]+|\d+)\s*;", header)
        assert found, f"{name} is not in format_constants.h"
        return int(found[1], 0)

    magic = re.search(r"kMagic\[6\]\s*=\s*\{([^}]*)\}", header)
    assert magic, "kMagic is not in format_constants.h"
    assert vellum.pillow.MAGIC == bytes(ord(c) for c in re.findall(r"'(.)'", magic[1]))
    assert _image._FRAME_RECORD_TAG == value("kTagFrameRecord")
    assert _image._MAX_SIDE == value("kMaxSide")


def test_header_facts_match_the_tool_report(all_files):
    for path in all_files:
        im = vellum.open(path)
        info = tool_info(path)
        assert (im.width, im.height) == (info["width"], info["height"]), path
        assert im.n_frames == info["requestableFrames"], path
        assert im.is_animated == info["animated"], path
        assert im.has_alpha == info["alpha"], path
        assert im.chroma444 == (info["chroma"] == "4:4:4"), path
        assert im.full_range == info["fullRange"], path
        assert im.rgb_planes == info["rgbPlanes"], path
        assert im.complete_frames == info["completeFrames"] and im.is_complete, path
        if im.is_animated:
            assert im.delays == [f["delay"] for f in info["frames"]], path
            assert im.durations == [10 * f["delay"] for f in info["frames"]], path
            assert im.colour_table == [tuple(c) for c in info["colors"]], path
        else:
            assert im.durations == [0] * im.n_frames and im.colour_table is None, path
        records = {r["tag"]: r.get("text") for r in info["infoRecords"]}
        assert {t: b.decode() for t, b in im.info_records.items()} == records, path


def test_info_records_and_lookup():
    im = vellum.open(pathlib.Path(SAMPLES[0]).with_name("photo.vlm"))
    assert im.info_records == {0x0100: im.info_record(0x0100)}
    assert im.info_record(0x0100).startswith(b"Synthetic")
    assert im.info_record(0x0777) is None


@pytest.mark.parametrize("mode", ["RGBA", "RGB", "RGBa", "BGRA", "BGR", "YUV"])
def test_decode_matches_the_tool(all_files, mode, tmp_path):
    for path in all_files:
        im = vellum.open(path)
        last = im.n_frames - 1
        for frame in sorted({0, last}):
            out = im.decode(frame, mode=mode)
            assert out.mode == mode and out.index == frame and out.size == im.size
            assert bytes(out) == tool_raw(path, mode, frame, tmp=tmp_path), (path, frame)


def test_scaled_decode_matches_the_tool(encoded, tmp_path):
    for name, size in [("large", (128, 96)), ("alpha", (33, 21)), ("anim", (300, 200)),
                       ("rgbplanes", (50, 37))]:
        im = vellum.open(encoded[name])
        for mode in ("RGBA", "RGB", "YUV"):
            out = im.decode(0, size=size, mode=mode)
            assert bytes(out) == tool_raw(encoded[name], mode, 0, size, tmp=tmp_path), name


def test_frame_is_shared_with_numpy_without_a_copy(encoded):
    im = vellum.open(encoded["alpha"])
    for mode, channels in [("RGBA", 4), ("RGB", 3), ("BGRA", 4)]:
        out = im.decode(mode=mode)
        arr = np.asarray(out)
        assert arr.shape == (im.height, im.width, channels) and arr.dtype == np.uint8
        assert arr.tobytes() == out.tobytes()
        # The same memory: a write through the array shows in the frame.
        arr[0, 0, 0] ^= 0xFF
        assert out.tobytes()[0] == arr[0, 0, 0]
        view = memoryview(out)
        assert view.shape == arr.shape and view.format == "B" and len(out) == arr.size
    yuv = im.decode(mode="YUV")
    w, h = (im.width + 1) // 2 * 2, (im.height + 1) // 2 * 2
    assert np.asarray(yuv).shape == (w * h * 3 // 2,)
    iface = yuv.__array_interface__
    assert iface["shape"] == (len(yuv),) and iface["typestr"] == "|u1"
    assert np.asarray(yuv).ctypes.data == iface["data"][0]


def test_frames_of_an_animation_in_any_order(encoded, tmp_path):
    path = encoded["anim"]
    im = vellum.open(path)
    refs = [tool_raw(path, "RGB", k, tmp=tmp_path) for k in range(im.n_frames)]
    for k in [0, 1, 2, 6, 3, 3, 0, 5, 4, 6]:
        out = im.decode(k, mode="RGB")
        assert bytes(out) == refs[k], k
        assert out.delay == im.delays[k] and out.duration == im.durations[k]


def _mutated(data, offset, value):
    b = bytearray(data)
    b[offset:offset + len(value)] = value
    return bytes(b)


def test_errors_name_the_result_code_the_tool_reports(tmp_path):
    photo = (SAMPLES[0].parent / "photo.vlm").read_bytes()
    anim = (SAMPLES[0].parent / "animation.vlm").read_bytes()
    frame = photo.index(b"\xe0\xff", 21)  # photo.vlm's frame record, after an info record
    cases = [
        ("not-vellum", b"NOTVELLUM" + photo[9:], vellum.CorruptError),
        ("header-cut", photo[:15], vellum.ShortDataError),
        ("version-2", _mutated(photo, 20, b"\x02"), vellum.UnsupportedError),
        ("zero-payload", _mutated(photo, frame + 3, b"\0\0\0\0"), vellum.CorruptError),
        ("garbage-payload", _mutated(photo, frame + 9, bytes(range(200, 256)) * 8),
         vellum.VellumError),
        ("anim-cut", anim[:len(anim) // 2], vellum.ShortDataError),
    ]
    for name, data, expected in cases:
        path = tmp_path / f"{name}.vlm"
        path.write_bytes(data)
        status = run_tool("decode", path, "-o", tmp_path / "x.png", "--all",
                          check=False).returncode
        with pytest.raises(expected) as caught:
            im = vellum.open(path)
            for k in range(im.n_frames):
                im.decode(k)
        err = caught.value
        assert isinstance(err, OSError)
        assert err.code == status, (name, err)
        assert err.filename == str(path) and str(path) in str(err) and err.reason in str(err)
        assert err.code_name in str(err)


def test_request_errors():
    im = vellum.open(SAMPLES[0].parent / "animation.vlm")
    with pytest.raises(vellum.InvalidError, match=r"frame 12 is out of range \(12 frames\)"):
        im.decode(12)
    with pytest.raises(vellum.InvalidError):
        im.decode(-1)
    with pytest.raises(ValueError):
        im.decode(0, mode="CMYK")
    with pytest.raises(ValueError):
        im.decode(0, size=(0, 10))
    # Magic and one record before any image header: no header in the data.
    with pytest.raises(vellum.InvalidError) as caught:
        vellum.open(b"VELLUM" + b"\x01\x01\x18\x00" + bytes(20))
    assert caught.value.filename is None and "<bytes>" in str(caught.value)
    im.close()
    with pytest.raises(vellum.InvalidError):
        im.decode(0)


def test_partly_received_file_reports_its_complete_frames(encoded, tmp_path):
    path = encoded["anim"]
    data = path.read_bytes()
    full = vellum.open(data)
    refs = [bytes(full.decode(k)) for k in range(full.n_frames)]
    seen = set()
    for cut in range(40, len(data), max(1, len(data) // 23)):
        part = tmp_path / "part.vlm"
        part.write_bytes(data[:cut])
        expected = tool_info(part)["completeFrames"]
        im = vellum.open(data[:cut])
        assert im.complete_frames == expected, cut
        seen.add(expected)
        if expected:
            assert bytes(im.decode(expected - 1)) == refs[expected - 1]
        with pytest.raises(vellum.ShortDataError) as caught:
            im.decode(expected)
        assert caught.value.complete_frames == expected
        assert f"{expected} of {full.n_frames} frames complete" in str(caught.value)
        # The rest arrives: every frame decodes as from the whole file.
        im.append(data[cut:])
        assert im.is_complete and im.complete_frames == full.n_frames
        assert [bytes(im.decode(k)) for k in range(im.n_frames)] == refs
    assert len(seen) > 3  # the cuts fell into several different frames


def test_truncated_still_raises(tmp_path):
    data = (SAMPLES[0].parent / "photo.vlm").read_bytes()
    im = vellum.open(data[:len(data) - 100])
    assert im.complete_frames == 0 and not im.is_complete
    with pytest.raises(vellum.ShortDataError, match="frame 0 has not arrived completely"):
        im.decode()


def _with_size(data, width, height):
    """The photo's header (first, at 6) made to claim another picture size."""
    return data[:14] + width.to_bytes(3, "little") + height.to_bytes(3, "little") + data[20:]


@pytest.mark.parametrize("width, height, reason", [
    (65535, 1, "for a 65535x1 picture: each side may be at most 65528"),
    (1, 65535, "for a 1x65535 picture: each side may be at most 65528"),
    (65535, 65535, "for a 65535x65535 picture: each side may be at most 65528"),
    (65528, 65528, "for a 65528x65528 picture: its buffer of 3 x 65528 x 65529 bytes is above "
     "2147483647"),
])
def test_sizes_the_decoder_refuses_are_named(width, height, reason):
    photo = (SAMPLES[0].parent / "photo.vlm").read_bytes()
    with pytest.raises(vellum.CodecSetupError, match="could not be set up " + reason):
        vellum.open(_with_size(photo, width, height))


def test_edges_raise_the_package_errors_or_type_errors():
    photo = (SAMPLES[0].parent / "photo.vlm").read_bytes()
    # A header of no pixels opens, and then has nothing to decode.
    empty = vellum.open(_with_size(photo, 0, 0))
    with pytest.raises(vellum.InvalidError, match="0x0 picture"):
        empty.decode()
    # The largest side the codec takes opens.
    assert vellum.open(_with_size(photo, 65528, 8)).size == (65528, 8)
    # A header claiming more than its 320x240 picture: the size is named.
    with pytest.raises(vellum.InvalidError, match="smaller than the image's 640x480"):
        vellum.open(_with_size(photo, 640, 480)).decode()

    for wrong in (123, 1.5, None, ["bytes"]):
        with pytest.raises(TypeError):
            vellum.open(wrong)
    im = vellum.open(memoryview(photo)[:len(photo) - 100])
    for wrong in (123, "text", None):
        with pytest.raises(TypeError):
            im.append(wrong)
    assert im.complete_frames == 0  # nothing was added
    im.append(bytearray(photo[len(photo) - 100:]))
    assert im.is_complete
    for call in (lambda: im.decode("0"), lambda: im.decode(0, size=(1.5, 2)),
                 lambda: im.info_record("tag")):
        with pytest.raises(TypeError):
            call()

    im.close()
    im.close()  # twice does nothing
    anim = vellum.open(SAMPLES[0].parent / "animation.vlm")
    assert anim.delays and anim.colour_table  # read before the close
    anim.close()
    calls = {
        "decode": lambda i: i.decode(0),
        "decode into": lambda i: i._decode_into(0, 0, None, "RGBA"),
        "append": lambda i: i.append(b"\0"),
        "info_record": lambda i: i.info_record(0x0100),
        "info_records": lambda i: i.info_records,
        "delays": lambda i: i.delays,
        "durations": lambda i: i.durations,
        "colour_table": lambda i: i.colour_table,
    }
    for image in (im, anim):
        for name, call in calls.items():
            with pytest.raises(vellum.InvalidError, match="the image is closed"):
                call(image)
                pytest.fail(f"{name} on a closed image")
    assert "closed" in repr(im)
