# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Benchmark of Image.append: a file received in 4 KiB pieces.

Run by `make bench` through python/run.sh (bench-append). The file is an
animation of 65,535 frames of about 1 KiB each (the payloads are not
decoded, only their records counted), cut to 4, 16 and 64 MB. Each size is
opened with its first piece and fed the rest in 4 KiB appends, which also
count the complete frames each time. Costing what it appends, the time per
MB stays the same from 4 to 64 MB. Beside it, the peer: the same pieces
joined by re-concatenating bytes (what a binding that keeps an immutable
bytes object has to do), which grows with the square of the size, so it runs
to 16 MB only.
"""
import pathlib
import sys
import time

import vellum

ROOT = pathlib.Path(__file__).resolve().parents[2]
PIECE = 4096
FRAMES = 65535
MB = 1 << 20


def animation(total):
    """(bytes, header length, frame record length) of an animated file of
    FRAMES frames filling about `total` bytes."""
    header = bytearray((ROOT / "samples/animation.vlm").read_bytes()[:31])
    assert header[6:8] == b"\x15\x00" and header[23:25] == b"\x02\x00", "the sample changed"
    header[21:23] = FRAMES.to_bytes(2, "little")
    payload = (total - len(header)) // FRAMES - 9
    record = b"\xe0\xff\x09" + payload.to_bytes(4, "little") + b"\x0a\x00" + bytes(payload)
    return bytes(header) + record * FRAMES, len(header), len(record)


def feed(data, frames):
    """Seconds to feed data after its first piece; checks the frame count."""
    im = vellum.open(data[:PIECE])
    t0 = time.perf_counter()
    for at in range(PIECE, len(data), PIECE):
        im.append(data[at:at + PIECE])
    elapsed = time.perf_counter() - t0
    assert im.complete_frames == frames, (im.complete_frames, frames)
    return elapsed


def concatenate(data):
    t0 = time.perf_counter()
    joined = data[:PIECE]
    for at in range(PIECE, len(data), PIECE):
        joined = joined + data[at:at + PIECE]
    elapsed = time.perf_counter() - t0
    assert joined == data
    return elapsed


def main():
    full, header, record = animation(64 * MB)
    print(f"Image.append in {PIECE}-byte pieces (65,535-frame animation; best of 3):")
    for size in (4, 16, 64):
        data = full[:size * MB]
        frames = min(FRAMES, (len(data) - header) // record)  # the whole ones
        best = min(feed(data, frames) for _ in range(3))
        line = f"  {size:3d} MB: append {best:7.3f} s, {best / size * 1e3:6.2f} ms per MB"
        if size <= 16:
            peer = min(concatenate(data) for _ in range(3))
            line += f";  re-concatenated bytes {peer:7.3f} s, {peer / size * 1e3:7.2f} ms per MB"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
