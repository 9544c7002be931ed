# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Decoding from several threads, and memory over many decodes."""
import gc
import os
import sys
import threading
import tracemalloc

from PIL import Image

import vellum
import vellum.pillow  # noqa: F401 - registers the plugin
from conftest import SAMPLES


def _decode_all(path, rounds):
    im = vellum.open(path)
    out = []
    for _ in range(rounds):
        out.append([bytes(im.decode(k, mode=m)) for k in range(im.n_frames)
                    for m in ("RGBA", "RGB")])
    return out


def test_four_threads_give_the_single_threaded_bytes(encoded):
    paths = [encoded["anim"], encoded["large"], encoded["anim-alpha"], encoded["alpha"]]
    expected = [_decode_all(p, 1)[0] for p in paths]
    results = [None] * len(paths)
    errors = []
    start = threading.Barrier(len(paths))

    def work(i):
        try:
            start.wait()
            results[i] = _decode_all(paths[i], 3)
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(paths))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    for i, rounds in enumerate(results):
        assert all(r == expected[i] for r in rounds), paths[i]


def test_threads_sharing_one_image_take_turns(encoded):
    im = vellum.open(encoded["anim"])
    expected = [bytes(im.decode(k)) for k in range(im.n_frames)]
    bad = []

    def work(offset):
        for j in range(3 * im.n_frames):
            k = (j + offset) % im.n_frames
            if bytes(im.decode(k)) != expected[k]:
                bad.append(k)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not bad


def _rss_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_decoding_in_a_loop_does_not_grow_memory(encoded):
    anim = SAMPLES[0].parent / "animation.vlm"
    large = encoded["large"]

    def cycle():
        im = vellum.open(anim)
        for k in range(im.n_frames):
            frame = im.decode(k)
            memoryview(frame).tobytes()
        im.decode(0, size=(40, 30), mode="YUV")
        im.close()
        with Image.open(large) as p:
            p.load()
        with Image.open(large) as p:
            p.thumbnail((64, 64))
        with Image.open(anim) as p:
            for k in (3, 1, 7):
                p.seek(k)
                p.load()

    for _ in range(15):  # settle caches and the allocator
        cycle()
    gc.collect()
    rss_before = _rss_bytes()
    tracemalloc.start()
    try:
        traced_before = tracemalloc.get_traced_memory()[0]
        for _ in range(250):
            cycle()
        gc.collect()
        traced_growth = tracemalloc.get_traced_memory()[0] - traced_before
    finally:
        tracemalloc.stop()
    rss_growth = _rss_bytes() - rss_before
    # One leaked frame per cycle would add 250 x 77 kB; one leaked decoder or
    # Pillow picture far more.
    assert traced_growth < 256 * 1024, traced_growth
    # AddressSanitizer holds freed blocks in its quarantine (up to 256 MB), so
    # the process's size says nothing about leaks there.
    if not os.environ.get("VELLUM_PYTHON_SANITIZED"):
        assert rss_growth < 8 * 1024 * 1024, rss_growth


def test_decodes_let_other_threads_run(encoded):
    # With a switch interval far longer than the test, a thread gives up the
    # GIL only where it releases it itself. The main thread, woken once the
    # worker has started, then runs during one of the worker's decodes, not
    # only after the last.
    im = vellum.open(encoded["large"])
    rounds = 40
    done = []
    started = threading.Event()

    def worker():
        started.set()
        for _ in range(rounds):
            im.decode(0)
            done.append(1)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        t = threading.Thread(target=worker)
        t.start()
        started.wait()
        seen = len(done)
        t.join()
    finally:
        sys.setswitchinterval(interval)
    assert seen < rounds and len(done) == rounds
