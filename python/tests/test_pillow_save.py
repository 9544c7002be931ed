# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Pillow writing VELLUM files, read back through the library's C interface."""
import io
import os

import numpy as np
import pytest
from PIL import Image, ImageCms, ImageDraw, ImageFilter

import vellum
import vellum.pillow  # noqa: F401 - registers the plugin
from c_reference import CDecoder
from conftest import _animation, _gradient, _with_alpha, run_in_threads, tool_info
from test_metadata import XMP, exif_tiff, icc_profile
from vellum import _metadata, _writer

if not _writer.available():
    # run.sh says when this build tree has the encoder library: then the
    # package must have been built with it.
    if os.environ.get("VELLUM_ENCODER_BUILT") == "1":
        raise RuntimeError("the build tree has libvellumEncoder, but the vellum package was "
                           "built without it (see python/setup.py)")
    pytest.skip("the encoder library is not built (the build leaves it out without libx265), "
                "so the package cannot write", allow_module_level=True)


def save(im, **options):
    out = io.BytesIO()
    im.save(out, "VELLUM", **options)
    return out.getvalue()


def read_back(data):
    """(mode, [each frame's bytes], [each frame's delay]) of a file, decoded
    by the C interface."""
    v = vellum.open(data)
    mode = "RGBA" if v.has_alpha else "RGB"
    c = CDecoder(data)
    try:
        frames = [c.decode(k, v.width, v.height, mode) for k in range(v.n_frames)]
    finally:
        c.close()
    return mode, [f[0] for f in frames], [f[1] for f in frames]


def psnr(a, b):
    mse = np.mean((np.asarray(a, np.float64) - np.asarray(b, np.float64)) ** 2)
    return float("inf") if mse == 0 else 10 * np.log10(255 ** 2 / mse)


def grey_16(size):
    w, h = size
    values = (np.arange(w * h, dtype=np.uint32).reshape(h, w) * 997) % 65536
    return Image.fromarray(values.astype(np.uint16), "I;16")


def _rgb(grey):
    return np.repeat(grey[..., None], 3, axis=2)


def _palette(im):
    p = im.copy()
    draw = ImageDraw.Draw(p)
    draw.rectangle((0, 0, 6, 5), fill=7)
    return p


def _expected_p(im, transparent=None):
    idx = np.asarray(im)
    pal = np.array(im.getpalette(), np.uint8).reshape(-1, 3)
    rgb = pal[idx]
    if transparent is None:
        return rgb
    return np.dstack([rgb, np.where(idx == transparent, 0, 255).astype(np.uint8)])


PICTURE = _gradient((37, 23), 4)
P_IMAGE = _palette(PICTURE.convert("P", palette=Image.Palette.ADAPTIVE, colors=60))
P_TRANSPARENT = P_IMAGE.copy()
P_TRANSPARENT.info["transparency"] = 7
LA_IMAGE = _with_alpha(PICTURE).convert("LA")
I16_IMAGE = grey_16((37, 23))

# (name, image, the RGB or RGBA pixels it is written as, computed here)
LOSSLESS_CASES = [
    ("RGB", PICTURE, np.asarray(PICTURE)),
    ("RGB 1x1", Image.new("RGB", (1, 1), (200, 10, 90)), np.array([[[200, 10, 90]]], np.uint8)),
    ("RGB 15x9", _gradient((15, 9), 2), np.asarray(_gradient((15, 9), 2))),
    ("RGBA", _with_alpha(PICTURE), np.asarray(_with_alpha(PICTURE))),
    ("L", PICTURE.convert("L"), _rgb(np.asarray(PICTURE.convert("L")))),
    ("LA", LA_IMAGE, np.dstack([_rgb(np.asarray(LA_IMAGE)[..., 0]), np.asarray(LA_IMAGE)[..., 1]])),
    ("P", P_IMAGE, _expected_p(P_IMAGE)),
    ("P with transparency", P_TRANSPARENT, _expected_p(P_TRANSPARENT, 7)),
    ("I;16", I16_IMAGE, _rgb((np.asarray(I16_IMAGE) >> 8).astype(np.uint8))),
    ("I", I16_IMAGE.convert("I"), _rgb((np.asarray(I16_IMAGE) >> 8).astype(np.uint8))),
]


@pytest.mark.parametrize("name, im, expected", LOSSLESS_CASES, ids=[c[0] for c in LOSSLESS_CASES])
def test_lossless_stills_come_back_exactly(name, im, expected):
    mode, frames, delays = read_back(save(im, lossless=True))
    assert mode == ("RGBA" if expected.shape[2] == 4 else "RGB")
    assert frames == [expected.tobytes()] and delays == [0]


def test_lossy_stills_keep_their_quality(tmp_path):
    # A smooth picture, as photographs are, in 4:2:0 and 4:4:4. At the
    # default quality (libx265 CRF 22) it decodes at 38.5 dB PSNR with
    # libx265 3.5; the picture moved by one column is 30 dB from itself and
    # swapped channels 9 dB, so a bound of 35 dB catches misplaced rows,
    # columns, channels or chroma and leaves 3.5 dB for other libx265
    # versions. Quality 10 must lose more than the default, quality 95 less.
    im = _gradient((160, 120), 5).filter(ImageFilter.GaussianBlur(2))
    reference = np.asarray(im)

    def decoded_psnr(data):
        mode, frames, _ = read_back(data)
        assert mode == "RGB"
        return psnr(np.frombuffer(frames[0], np.uint8).reshape(reference.shape), reference)

    for chroma, name in (("420", "4:2:0"), ("444", "4:4:4")):
        data = save(im, chroma=chroma)
        (tmp_path / "x.vlm").write_bytes(data)
        assert tool_info(tmp_path / "x.vlm")["chroma"] == name
        assert decoded_psnr(data) > 35, chroma
    assert (decoded_psnr(save(im, quality=10)) < decoded_psnr(save(im))
            < decoded_psnr(save(im, quality=95)))
    # RGBA keeps an alpha plane, and its colours.
    alpha = _with_alpha(im)
    mode, frames, _ = read_back(save(alpha))
    got = np.frombuffer(frames[0], np.uint8).reshape(120, 160, 4)
    assert mode == "RGBA"
    assert psnr(got[..., 3], np.asarray(alpha)[..., 3]) > 35
    opaque = np.asarray(alpha)[..., 3] == 255
    assert psnr(got[opaque][:, :3], reference[opaque]) > 35


def _frames(count, size, alpha=False):
    frames = [_gradient(size, k) for k in range(count)]
    return [_with_alpha(f) for f in frames] if alpha else frames


def test_animations_with_durations_and_alpha():
    frames = _frames(4, (48, 32))
    # ms -> hundredths: the nearest, halves up, at least 1 above 0 ms.
    data = save(frames[0], save_all=True, append_images=frames[1:], duration=[30, 55, 1004, 2],
                lossless=True)
    mode, got, delays = read_back(data)
    assert mode == "RGB" and delays == [3, 6, 100, 1]
    assert got == [f.tobytes() for f in frames]
    assert vellum.open(data).is_animated
    # One duration for all; an RGBA frame among RGB ones makes every frame RGBA.
    mixed = [frames[0], _with_alpha(frames[1]), frames[2]]
    mode, got, delays = read_back(save(mixed[0], save_all=True, append_images=mixed[1:],
                                       duration=70, lossless=True))
    assert mode == "RGBA" and delays == [7, 7, 7]
    assert got == [f.convert("RGBA").tobytes() for f in mixed]


def test_multi_frame_sources_are_written_frame_by_frame(tmp_path):
    # A GIF's frames, with their own durations, and save() of one frame.
    frames = _frames(3, (40, 30))
    gif = tmp_path / "a.gif"
    frames[0].save(gif, save_all=True, append_images=frames[1:], duration=[40, 80, 120], loop=0)
    with Image.open(gif) as source:
        expected = []
        for k in range(source.n_frames):
            source.seek(k)
            expected.append(source.convert("RGB").tobytes())
        source.seek(1)
        _, got, delays = read_back(save(source, save_all=True, lossless=True))
        assert got == expected and delays == [4, 8, 12]
        assert source.tell() == 1  # put back where it was
        _, got, delays = read_back(save(source, lossless=True))
        assert got == [expected[1]] and delays == [0]
    # A GIF with a transparent colour gives RGBA frames.
    _animation(gif, (40, 30), 3, [50, 50, 50], transparent=True)
    with Image.open(gif) as source:
        expected = []
        for k in range(source.n_frames):
            source.seek(k)
            expected.append(source.convert("RGBA").tobytes())
        mode, got, _ = read_back(save(source, save_all=True, lossless=True))
        assert mode == "RGBA" and got == expected
    # save_all of one frame is a still image.
    assert not vellum.open(save(frames[0], save_all=True)).is_animated


def test_save_by_extension_and_to_files(tmp_path):
    im = _with_alpha(PICTURE)
    assert Image.registered_extensions()[".vlm"] == "VELLUM"
    im.save(tmp_path / "x.vlm", lossless=True)
    im.save(str(tmp_path / "y.vlm"), lossless=True)
    with open(tmp_path / "z.bin", "wb") as f:
        im.save(f, "VELLUM", lossless=True)
    for name in ("x.vlm", "y.vlm", "z.bin"):
        with Image.open(tmp_path / name) as back:
            assert back.format == "VELLUM" and back.mode == "RGBA"
            assert back.tobytes() == im.tobytes(), name


def test_metadata_round_trips(tmp_path):
    tiff, icc = exif_tiff(6), icc_profile()
    exif = Image.Exif()
    exif[0x0112] = 3
    cases = [  # (exif as given, the TIFF structure stored, its orientation)
        (tiff, tiff, 6),
        (b"Exif\x00\x00" + tiff, tiff, 6),
        (exif, exif.tobytes()[6:], 3),
    ]
    path = tmp_path / "m.vlm"
    for given, stored, orientation in cases:
        PICTURE.save(path, exif=given, xmp=XMP, icc_profile=icc)
        c = CDecoder(path.read_bytes())
        assert c.info_record(_metadata.TAG_EXIF) == stored
        assert c.info_record(_metadata.TAG_XMP) == XMP
        assert c.info_record(_metadata.TAG_ICC) == icc
        c.close()
        with Image.open(path) as im:
            assert im.getexif()[0x0112] == orientation
            assert im.info["icc_profile"] == icc and im.info["xmp"] == XMP
    # The profile of the image saved is kept unless save() says otherwise;
    # EXIF and XMP only when given, as Pillow's JPEG and WebP writers do.
    with Image.open(path) as im:
        im.load()
        assert vellum.open(save(im)).icc_profile == icc
        assert vellum.open(save(im, icc_profile=None)).icc_profile is None
        plain = vellum.open(save(im))
        assert plain.exif is None and plain.xmp is None
    # XMP given as str is written as UTF-8.
    assert vellum.open(save(PICTURE, xmp=XMP.decode())).xmp == XMP


def test_errors_name_the_reason():
    big = exif_tiff() + bytes(70000)
    cases = [  # (options, a word of the reason)
        (dict(exif=big), "exif"),
        (dict(icc_profile=bytes(65536)), "icc_profile"),
        (dict(exif=b"not exif at all"), "TIFF"),
        (dict(chroma="422"), "chroma"),
        (dict(quality=101), "quality"),
        (dict(loop=2), "loop"),
    ]
    for options, word in cases:
        with pytest.raises(vellum.EncodeError) as caught:
            save(PICTURE, **options)
        assert word in str(caught.value) and caught.value.code_name == "ERR_ARGUMENT", options
    frames = _frames(2, (20, 20)) + [_gradient((21, 20), 3)]
    with pytest.raises(vellum.EncodeError, match="frame 2 is 21x20"):
        save(frames[0], save_all=True, append_images=frames[1:])
    with pytest.raises(vellum.EncodeError, match="duration has 2 entries for 3 frames"):
        save(frames[0], save_all=True, append_images=frames[1:2] * 2, duration=[10, 20])
    with pytest.raises(vellum.EncodeError, match="frame 1: a duration of 700000 ms"):
        save(frames[0], save_all=True, append_images=frames[1:2], duration=[10, 700000])
    with pytest.raises(vellum.EncodeError, match="mode F"):
        save(PICTURE.convert("F"))
    # Nothing is written when the save fails.
    out = io.BytesIO()
    with pytest.raises(vellum.VellumError):
        PICTURE.save(out, "VELLUM", exif=big)
    assert out.getvalue() == b""


def test_threads_encode_in_parallel():
    pictures = [_with_alpha(_gradient((96, 64), k)) if k % 2 else _gradient((96, 64), k)
                for k in range(4)]
    results = run_in_threads(lambda i: [save(pictures[i], lossless=True) for _ in range(3)],
                             len(pictures))
    for im, files in zip(pictures, results):
        for data in files:
            assert read_back(data)[1] == [im.tobytes()]


def test_profile_is_carried_not_applied():
    # The pixels are stored as given; the profile rides along for readers.
    icc = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    data = save(PICTURE, lossless=True, icc_profile=icc)
    assert read_back(data)[1] == [PICTURE.tobytes()]
    assert vellum.open(data).icc_profile == icc
