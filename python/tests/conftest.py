# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Test files and references for the vellum package's tests.

References come from outside the package: the built `vellum` tool (its
decode and its JSON report, VELLUM_TOOL) and the library called directly
through ctypes (VELLUM_LIBRARY). Besides the samples, files are made at
test time by `vellum encode` from pictures drawn with Pillow.
"""
import json
import os
import pathlib
import subprocess
import threading

import pytest
from PIL import Image, ImageDraw

import vellum

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLES = sorted((ROOT / "samples").glob("*.vlm"))
TOOL = os.environ.get("VELLUM_TOOL", str(ROOT / "build/release/tools/vellum"))

# mode of the package -> --raw format of the tool
RAW_FORMATS = {"RGBA": "rgba", "RGB": "rgb24", "RGBa": "rgba-premultiplied", "BGRA": "bgra",
               "BGR": "bgr24", "YUV": "yuv"}


def pytest_report_header(config):
    return f"vellum package: {vellum.__file__}; tool: {TOOL}"


def run_tool(*args, check=True):
    return subprocess.run([TOOL, *map(str, args)], capture_output=True, check=check)


def run_in_threads(work, count):
    """Runs work(i) for i in range(count), each in a thread of its own, all
    let go at once; returns their results in order and raises the first
    exception any of them raised."""
    results = [None] * count
    errors = []
    start = threading.Barrier(count)

    def run(i):
        try:
            start.wait()
            results[i] = work(i)
        except Exception as e:  # raised below, in the calling thread
            errors.append(e)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]
    return results


def tool_raw(path, mode, frame=0, size=None, tmp=None):
    """The tool's --raw decode of one frame."""
    out = pathlib.Path(tmp) / f"ref-{os.getpid()}.raw"
    args = ["decode", path, "-o", out, "--raw", RAW_FORMATS[mode], "--frame", frame]
    if size is not None:
        args += ["--size", f"{size[0]}x{size[1]}"]
    run_tool(*args)
    data = out.read_bytes()
    out.unlink()
    return data


def tool_info(path):
    return json.loads(run_tool("info", "--json", path).stdout)


def _gradient(size, seed):
    w, h = size
    im = Image.new("RGB", size)
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = ((x * 255 // w + seed * 40) % 256, (y * 255 // h) % 256,
                        ((x + y) * 3 + seed * 17) % 256)
    draw = ImageDraw.Draw(im)
    draw.ellipse((w // 5 + seed * 6, h // 4, w // 2 + seed * 6, h * 3 // 4), fill=(250, 240, 20))
    return im


def _with_alpha(im):
    w, h = im.size
    alpha = Image.new("L", im.size, 0)
    ImageDraw.Draw(alpha).ellipse((w // 8, h // 8, w * 7 // 8, h * 7 // 8), fill=255)
    alpha.paste(128, (0, 0, w // 3, h // 3))
    out = im.convert("RGBA")
    out.putalpha(alpha)
    return out


def _animation(path, size, count, durations, transparent=False):
    frames = [_gradient(size, k) for k in range(count)]
    if transparent:
        frames = [f.convert("P", palette=Image.Palette.ADAPTIVE, colors=255) for f in frames]
        for f in frames:
            ImageDraw.Draw(f).rectangle((0, 0, size[0] // 4, size[1] // 4), fill=255)
        frames[0].save(path, save_all=True, append_images=frames[1:], duration=durations,
                       loop=0, transparency=255, disposal=2)
    else:
        frames[0].save(path, save_all=True, append_images=frames[1:], duration=durations, loop=0)


@pytest.fixture(scope="session")
def encoded(tmp_path_factory):
    """{name: path} of files made by `vellum encode` for these tests."""
    d = tmp_path_factory.mktemp("encoded")
    _gradient((96, 64), 0).save(d / "rgb.png")
    _gradient((101, 75), 1).save(d / "odd.png")
    _with_alpha(_gradient((120, 90), 2)).save(d / "alpha.png")
    _gradient((400, 300), 3).save(d / "large.png")
    _animation(d / "anim.gif", (128, 96), 7, [30, 50, 70, 90, 110, 20, 40])
    _animation(d / "anim-alpha.gif", (128, 96), 4, [40, 80, 120, 160], transparent=True)
    jobs = {
        "rgb": ["rgb.png"],
        "odd": ["odd.png"],
        "alpha": ["alpha.png"],
        "large": ["large.png"],
        "full444": ["rgb.png", "--chroma444", "--full-range"],
        "rgbplanes": ["odd.png", "--chroma444", "--rgb-planes", "--lossless"],
        "anim": ["anim.gif"],
        "anim-alpha": ["anim-alpha.gif"],
    }
    files = {}
    for name, (source, *options) in jobs.items():
        out = d / f"{name}.vlm"
        run_tool("encode", d / source, "-o", out, "--quiet", *options)
        files[name] = out
    return files


@pytest.fixture(scope="session")
def all_files(encoded):
    """Every sample and every encoded file."""
    return [*SAMPLES, *encoded.values()]
