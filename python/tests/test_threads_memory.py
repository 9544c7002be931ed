# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Decoding from several threads, and memory over many decodes."""
import gc
import os
import sys
import threading
import tracemalloc

import pytest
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


def test_one_image_shared_by_threads_mixing_every_method():
    # A file arriving in pieces while other threads decode, inspect and read
    # frames of the same Image, then junk appended after its end (which moves
    # the bytes each time the buffer grows), then close() under their feet.
    # Every result must equal a single-threaded one; every failure must be
    # the package's own and expected at that moment. Under AddressSanitizer a
    # read of bytes that another thread replaced aborts the process.
    data = (SAMPLES[0].parent / "animation.vlm").read_bytes()
    ref = vellum.open(data)
    rgba = [bytes(ref.decode(k)) for k in range(ref.n_frames)]
    rgb_small = [bytes(ref.decode(k, size=(61, 47), mode="RGB")) for k in range(ref.n_frames)]
    facts = (ref.delays, ref.colour_table, ref.info_record(0x0200), ref.info_records)
    im = vellum.open(data[:len(data) // 3])
    whole, closing, stop = threading.Event(), threading.Event(), threading.Event()
    frames, bad = [], []

    def expected_failure(err, was_whole):
        if isinstance(err, vellum.ShortDataError) and not was_whole:
            return True
        return isinstance(err, vellum.InvalidError) and closing.is_set() and "closed" in str(err)

    def loop(step):
        def run():
            j = 0
            while not stop.is_set():
                was_whole = whole.is_set()
                try:
                    step(j, was_whole)
                except vellum.VellumError as e:
                    if not expected_failure(e, was_whole):
                        bad.append(repr(e))
                except Exception as e:  # noqa: BLE001 - every other failure is a fault
                    bad.append(repr(e))
                j += 1
        return threading.Thread(target=run)

    def decode_in_order(j, was_whole):
        k = j % ref.n_frames
        frame = im.decode(k)
        if bytes(frame) != rgba[k]:
            bad.append(f"frame {k} RGBA")
        frames.append(frame)
        del frames[:-8]

    def decode_scattered(j, was_whole):
        k = (j * 7) % ref.n_frames
        if bytes(im.decode(k, size=(61, 47), mode="RGB")) != rgb_small[k]:
            bad.append(f"frame {k} RGB 61x47")

    def inspect(j, was_whole):
        got = (im.delays, im.colour_table, im.info_record(0x0200), im.info_records)
        if was_whole and got != facts:
            bad.append(f"facts {got}")
        if im.complete_frames > ref.n_frames:
            bad.append(f"complete {im.complete_frames}")

    def read_frames(j, was_whole):
        for frame in list(frames):
            k = frame.index
            if memoryview(frame).tobytes() != rgba[k] or frame.tobytes() != rgba[k]:
                bad.append(f"frame {k} read")

    workers = [loop(decode_in_order), loop(decode_scattered), loop(inspect), loop(read_frames)]
    for t in workers:
        t.start()
    try:
        for at in range(len(data) // 3, len(data), 97):
            im.append(data[at:at + 97])
        whole.set()
        for n in range(300):
            im.append(bytes(16 * 1024))
        closing.set()
        im.close()
        with pytest.raises(vellum.InvalidError, match="closed"):
            im.append(b"\0")
    finally:
        stop.set()
        for t in workers:
            t.join()
    assert not bad, bad[:10]
    assert all(bytes(f) == rgba[f.index] for f in frames)
