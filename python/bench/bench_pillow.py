# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Benchmark of the Python package against the C interface.

Run by `make bench` through python/run.sh, which installs the package into
the build tree's venv. Cases, on a 1920x1080 still packed from the test
fixture:
  - PIL.Image.open(path).load() through the plugin, against the C calls a
    host makes for the same file (read it, vellumDecCreate,
    vellumDecodeImage to RGBA, vellumDecDestroy), called through ctypes;
  - thumbnail((128, 128)) through the scaled decode, against a full decode
    followed by Pillow's resize, and by Pillow's own thumbnail;
  - four threads decoding an image each, against one thread doing the same
    work (the decodes run without the GIL);
  - the decode and thumbnail cases again with glibc keeping freed memory,
    so that no case pays page faults for fresh pictures.
Each case runs ROUNDS times after a warm-up; the fastest run counts (the
least disturbed on a shared machine), the median is shown beside it.
"""
import argparse
import atexit
import ctypes
import os
import pathlib
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image

import vellum
import vellum.pillow  # noqa: F401 - registers the plugin

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests"))
from c_reference import OutputBuffer, lib  # noqa: E402 - the tests' ctypes binding

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOL = os.environ.get("VELLUM_TOOL", str(ROOT / "build/release/tools/vellum"))
FIXTURE = ROOT / "tests/fixtures/photo_420_1920x1080.hevc"
KEEP_MEMORY = "glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824"


def timed(fn, rounds):
    fn()  # warm-up
    runs = []
    faults = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
    for _ in range(rounds):
        t0 = time.perf_counter()
        fn()
        runs.append(time.perf_counter() - t0)
    faults = resource.getrusage(resource.RUSAGE_SELF).ru_minflt - faults
    return min(runs), statistics.median(runs), faults / rounds


def report(name, result):
    best, median, faults = result
    print(f"  {name:<54} {best * 1e3:7.2f} ms  (median {median * 1e3:6.2f}, "
          f"{faults:5.0f} page faults)")
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--second-pass", action="store_true",
                        help="leave out the thread cases and the further pass")
    args = parser.parse_args()
    rounds = args.rounds

    work = pathlib.Path(tempfile.mkdtemp(prefix="vellum-bench-"))
    atexit.register(shutil.rmtree, work, ignore_errors=True)
    path = work / "photo-1080p.vlm"
    subprocess.run([TOOL, "pack", "-o", path, "--size", "1920x1080", "--frame", FIXTURE],
                   check=True, capture_output=True)
    width, height = 1920, 1080
    pixels = ctypes.create_string_buffer(width * height * 4)
    kept = KEEP_MEMORY in os.environ.get("GLIBC_TUNABLES", "")
    print(f"vellum Python package benchmark: {path.name}, {width}x{height} still, "
          f"{rounds} rounds, fastest counts, "
          + ("glibc keeping freed memory" if kept else "default allocator settings"))

    libc = ctypes.CDLL(None)
    libc.malloc.restype = ctypes.c_void_p
    libc.malloc.argtypes = [ctypes.c_size_t]
    libc.free.argtypes = [ctypes.c_void_p]

    def c_decode_into(buffer):
        data = path.read_bytes()
        handle = lib.vellumDecCreate(data, len(data))
        out = OutputBuffer(buffer, 0, width, height, 3, 0)
        rc = lib.vellumDecodeImage(handle, data, len(data), 0, ctypes.byref(out))
        lib.vellumDecDestroy(handle)
        assert rc == 0

    def c_decode():
        c_decode_into(ctypes.cast(pixels, ctypes.c_void_p))

    def c_decode_new_buffer():
        # What Image.open().load() has to do: a new picture each time.
        buffer = libc.malloc(width * height * 4)
        c_decode_into(buffer)
        libc.free(buffer)

    def plugin_load():
        with Image.open(path) as im:
            im.load()

    def package_decode():
        vellum.open(path).decode(0, mode="RGBA")

    print("\nWhole decode to RGBA:")
    c = report("C: read, create, decode, destroy; one buffer", timed(c_decode, rounds))
    cn = report("C: the same, a new buffer each time", timed(c_decode_new_buffer, rounds))
    p = report("PIL.Image.open(path).load() through the plugin", timed(plugin_load, rounds))
    v = report("vellum.open(path).decode()", timed(package_decode, rounds))
    # Pillow can keep freed image memory for the next image instead of
    # returning it to the system (PILLOW_BLOCKS_MAX); then no new pages are
    # touched and the comparison with one reused C buffer is like for like.
    blocks_max = Image.core.get_blocks_max()
    Image.core.set_blocks_max(4)
    pc = report("the plugin with Pillow's block cache (4 blocks)", timed(plugin_load, rounds))
    Image.core.set_blocks_max(blocks_max)
    print(f"  ratios (target <= 1.1): plugin / C new buffer {p / cn:.3f}, "
          f"plugin with block cache / C one buffer {pc / c:.3f}, "
          f"vellum.decode / C new buffer {v / cn:.3f}")

    def thumb_scaled():
        with Image.open(path) as im:
            im.thumbnail((128, 128))

    def thumb_resize():
        with Image.open(path) as im:
            im.load()
            im.resize((128, 72), Image.Resampling.BICUBIC)

    def thumb_pillow():
        with Image.open(path) as im:
            im.thumbnail((128, 128), reducing_gap=None)

    print("\nThumbnail to 128x72:")
    s = report("thumbnail((128, 128)): scaled decode", timed(thumb_scaled, rounds))
    r = report("full decode + resize((128, 72), BICUBIC)", timed(thumb_resize, rounds))
    t = report("full decode + Pillow's thumbnail (reducing_gap=None)",
               timed(thumb_pillow, rounds))
    print(f"  ratio scaled / (decode + resize): {s / r:.3f}   "
          f"scaled / (decode + Pillow thumbnail): {s / t:.3f}")

    if args.second_pass:
        return 0

    images = [vellum.open(path) for _ in range(4)]
    per_thread = max(2, rounds // 6)

    def decode_n(im):
        for _ in range(per_thread):
            im.decode(0)

    def one_thread():
        for im in images:
            decode_n(im)

    def four_threads():
        threads = [threading.Thread(target=decode_n, args=(im,)) for im in images]
        for th in threads:
            th.start()
        for th in threads:
            th.join()

    print(f"\nFour images, {per_thread} decodes each:")
    one = report("one thread", timed(one_thread, 3))
    four = report("four threads, one image each", timed(four_threads, 3))
    print(f"  speed-up: {one / four:.2f}x on {os.cpu_count()} logical processors")

    # With glibc's default settings a freed picture of 8 MB often goes back
    # to the system, and the next one costs a page fault per 4 kB touched;
    # which case pays that depends on the heap's history. The second pass
    # keeps freed memory in the process, so every case is measured warm.
    sys.stdout.flush()
    env = dict(os.environ, GLIBC_TUNABLES=KEEP_MEMORY)
    return subprocess.run([sys.executable, __file__, "--rounds", str(rounds), "--second-pass"],
                          env=env, check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
