# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""EXIF, XMP and ICC records as the package and the Pillow plugin give them,
on files whose records the vellum tool wrote, and Pillow's own size limit."""
import io
import re
import warnings

import numpy as np
import pytest
from PIL import Image, ImageCms, ImageFilter, ImageOps

import vellum
import vellum.pillow  # noqa: F401 - registers the plugin
from conftest import ROOT, _gradient, run_tool
from vellum import _metadata


def exif_tiff(orientation=6):
    """An EXIF TIFF structure (no "Exif\\0\\0") with an Orientation entry."""
    exif = Image.Exif()
    exif[0x0112] = orientation
    exif[0x010F] = "vellum tests"  # Make
    data = exif.tobytes()
    return data[6:] if data.startswith(b"Exif\x00\x00") else data


def icc_profile():
    return ImageCms.ImageCmsProfile(ImageCms.createProfile("LAB")).tobytes()


XMP = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
       '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
       'xmlns:dc="http://purl.org/dc/elements/1.1/" dc:format="image/x-vellum"/></rdf:RDF>'
       '</x:xmpmeta><?xpacket end="w"?>').encode()


def test_constants_are_the_encoder_headers():
    header = (ROOT / "include/vellum/vellumEncoder.h").read_text()

    def value(name):
        found = re.search(rf"\b{name}\s*=\s*(0x[0-9A-Fa-f]+|\d+)", header)
        assert found, f"{name} is not in vellumEncoder.h"
        return int(found[1], 0)

    assert value("VELLUM_TAG_EXIF") == _metadata.TAG_EXIF
    assert value("VELLUM_TAG_XMP") == _metadata.TAG_XMP
    assert value("VELLUM_TAG_ICC") == _metadata.TAG_ICC
    names = {code: name for code, name in vellum.EncodeError._NAMES.items() if code is not None}
    assert names == {value(f"VELLUM_ENC_{name}"): name for name in names.values()}


@pytest.fixture(scope="module")
def tagged(encoded, tmp_path_factory):
    """A file with the three records, written by `vellum encode --info`."""
    d = tmp_path_factory.mktemp("tagged")
    bodies = {_metadata.TAG_EXIF: exif_tiff(), _metadata.TAG_XMP: XMP,
              _metadata.TAG_ICC: icc_profile()}
    args = []
    for tag, body in bodies.items():
        (d / f"{tag:x}.bin").write_bytes(body)
        args += ["--info", f"{tag:#x}:{d / f'{tag:x}.bin'}"]
    Image.open(encoded["rgb"]).save(d / "rgb.png")
    out = d / "tagged.vlm"
    run_tool("encode", d / "rgb.png", "-o", out, "--quiet", *args)
    return out, bodies


def test_records_reach_the_image_and_pillow(tagged, encoded):
    path, bodies = tagged
    v = vellum.open(path)
    assert v.exif == bodies[_metadata.TAG_EXIF]
    assert v.xmp == bodies[_metadata.TAG_XMP]
    assert v.icc_profile == bodies[_metadata.TAG_ICC]
    with Image.open(path) as im:
        assert im.info["exif"] == b"Exif\x00\x00" + bodies[_metadata.TAG_EXIF]
        assert im.info["xmp"] == bodies[_metadata.TAG_XMP]
        assert im.info["icc_profile"] == bodies[_metadata.TAG_ICC]
        exif = im.getexif()
        assert exif[0x0112] == 6 and exif[0x010F] == "vellum tests"
        im.seek(0)
        assert "exif" in im.info  # kept once loaded
        im.load()
        assert im.info["icc_profile"] == bodies[_metadata.TAG_ICC]
        ImageCms.ImageCmsProfile(io.BytesIO(im.info["icc_profile"]))  # a profile Pillow reads
    # A file without them: no keys, an empty EXIF.
    v = vellum.open(encoded["anim"])
    assert v.exif is None and v.xmp is None and v.icc_profile is None
    with Image.open(encoded["anim"]) as im:
        assert not {"exif", "xmp", "icc_profile"} & im.info.keys()
        assert len(im.getexif()) == 0


def test_a_phone_photo_opens_upright(tmp_path):
    # A JPEG whose EXIF says "rotate 90 degrees clockwise" (orientation 6):
    # `vellum encode` stores it upright with orientation 1 and keeps its
    # profile, so Pillow shows it as exif_transpose() shows the JPEG.
    photo = _gradient((64, 40), 6).filter(ImageFilter.GaussianBlur(1.5))
    exif = Image.Exif()
    exif[0x0112] = 6
    icc = icc_profile()
    photo.save(tmp_path / "phone.jpg", quality=95, exif=exif, icc_profile=icc)
    run_tool("encode", tmp_path / "phone.jpg", "-o", tmp_path / "phone.vlm", "--quiet")
    with Image.open(tmp_path / "phone.jpg") as jpeg:
        upright = np.asarray(ImageOps.exif_transpose(jpeg), np.float64)
    with Image.open(tmp_path / "phone.vlm") as im:
        assert im.size == (40, 64)
        assert im.getexif()[0x0112] == 1 and im.info["icc_profile"] == icc
        mse = np.mean((np.asarray(im, np.float64) - upright) ** 2)
        assert 10 * np.log10(255 ** 2 / mse) > 35  # turned the other way: 5 dB


def test_partly_received_files(tagged, encoded):
    # The records stand before the first frame, so half a file has them;
    # a file cut before them reports none rather than failing to open.
    path, bodies = tagged
    data = path.read_bytes()
    with Image.open(io.BytesIO(data[:len(data) // 2])) as im:
        assert im.getexif()[0x0112] == 6
    header_end = vellum.open(data)._header["body_offset"]
    cut = vellum.open(data[:header_end + 10])
    assert cut.exif is None and cut.icc_profile is None
    anim = encoded["anim"].read_bytes()
    assert vellum.open(anim[:len(anim) // 2]).exif is None


def test_pillow_size_limit_applies(encoded, monkeypatch):
    # No limit of the plugin's own: Pillow's decompression-bomb check, with
    # its warning above MAX_IMAGE_PIXELS and its error above twice that.
    pixels = 96 * 64
    monkeypatch.setattr(Image, "MAX_IMAGE_PIXELS", pixels - 1)
    with pytest.warns(Image.DecompressionBombWarning):
        Image.open(encoded["rgb"]).close()
    monkeypatch.setattr(Image, "MAX_IMAGE_PIXELS", pixels // 2 - 1)
    with pytest.raises(Image.DecompressionBombError):
        Image.open(encoded["rgb"])
    monkeypatch.setattr(Image, "MAX_IMAGE_PIXELS", None)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with Image.open(encoded["large"]) as im:
            im.load()
