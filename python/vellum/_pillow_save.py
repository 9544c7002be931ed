# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Pillow's save handlers for VELLUM files (registered by vellum.pillow).

Options of save(): quality (0..100, higher is better; default 57),
lossless (the RGB and alpha bytes come back exactly), chroma ("420" or
"444"), exif (bytes with or without the "Exif\\0\\0" prefix, or an
Image.Exif), xmp (bytes or str), icc_profile (default: the image's
info["icc_profile"]; pass None to leave it out); for animations duration
(milliseconds, one number or one per frame; default each frame's
info["duration"]) and loop (0, for ever: the only count the file holds).

Modes: RGB and RGBA are written as they are; LA, PA, RGBa, and P or
any mode with transparency, as RGBA; 16-bit grey (I;16*, and I, read as
16-bit samples) as the high byte of each sample, grey RGB; other modes as
Pillow converts them to RGB; F is refused. Frames of an animation all have
the first frame's size; if any has alpha, all are written with alpha.
"""
import math

from PIL import Image

from ._errors import EncodeError
from ._writer import Writer

# Modes of 16-bit grey samples (a 16-bit grey PNG opens as "I").
_SIXTEEN_BIT_GREY = ("I", "I;16", "I;16L", "I;16B", "I;16N")


_ALPHA_MODES = ("RGBA", "RGBa", "LA", "PA")


def _has_alpha(frame):
    return (frame.mode in _ALPHA_MODES or "transparency" in frame.info
            or (frame.mode == "P" and frame.palette is not None and frame.palette.mode == "RGBA"))


def _sources(im):
    """The images whose frames are written: im and the append_images of
    save_all."""
    return [im, *im.encoderinfo.get("append_images", [])]


def _each_frame(im, save_all):
    """Seeks to every frame to be written in turn and yields its image;
    multi-frame sources are put back at the frame they were at."""
    for source in _sources(im) if save_all else [im]:
        if not save_all or getattr(source, "n_frames", 1) == 1:
            yield source
            continue
        current = source.tell()
        try:
            for k in range(source.n_frames):
                source.seek(k)
                yield source
        finally:
            source.seek(current)


def _pixels(frame, mode):
    """The frame's pixels as packed rows of mode "RGB" or "RGBA"."""
    if frame.mode in _SIXTEEN_BIT_GREY:
        # The high byte of each sample: 0..255 stand for 0..255, 256..511
        # for 1, and so on; "I" values outside 0..65535 are clipped.
        frame = frame.convert("I").point(lambda v: v / 256).convert("L")
    if frame.mode != mode:
        frame = frame.convert(mode)
    return frame.tobytes()


def _delay(duration_ms, frame, filename):
    """A Pillow duration in milliseconds as the file's delay, in hundredths
    of a second: the nearest hundredth, halves rounded up, and at least 1
    for a duration above 0 (so a short frame is not made a frame with no
    delay)."""
    if duration_ms is None:
        return 0
    delay = math.floor(duration_ms / 10 + 0.5)
    if duration_ms > 0:
        delay = max(delay, 1)
    if not 0 <= delay <= 65535:
        raise EncodeError(f"frame {frame}: a duration of {duration_ms} ms is outside "
                          "0 to 655350 ms", filename)
    return delay


def _durations(im, count, filename):
    """Each frame's duration in milliseconds, or None: save()'s duration (one
    number, or one per frame), else each frame's own info["duration"]."""
    duration = im.encoderinfo.get("duration")
    if isinstance(duration, (list, tuple)):
        if len(duration) != count:
            raise EncodeError(f"duration has {len(duration)} entries for {count} frames",
                              filename)
        return list(duration)
    return [duration] * count if duration is not None else None


def _save_frames(im, fp, filename, save_all):
    """Writes im (save_all: with its frames and append_images) to fp, once
    the whole file is encoded."""
    filename = filename or None
    if isinstance(filename, bytes):
        filename = filename.decode(errors="replace")
    info = im.encoderinfo
    # A first pass finds the frame count and whether any frame has alpha,
    # and refuses what cannot be written before anything is encoded.
    count, alpha = 0, False
    own_durations = []
    for frame in _each_frame(im, save_all):
        if frame.mode == "F":
            raise EncodeError(f"frame {count}: mode F (floating point) has no 8-bit "
                              "meaning; convert it first", filename)
        if frame.size != im.size:
            raise EncodeError(f"frame {count} is {frame.size[0]}x{frame.size[1]}; the first "
                              f"is {im.size[0]}x{im.size[1]}", filename)
        alpha = alpha or _has_alpha(frame)
        own_durations.append(frame.info.get("duration"))
        count += 1
    animated = count > 1
    durations = _durations(im, count, filename) or own_durations

    exif = info.get("exif")
    if isinstance(exif, Image.Exif):
        exif = exif.tobytes()
    writer = Writer(im.size, quality=info.get("quality"), lossless=info.get("lossless", False),
                    chroma=info.get("chroma"), loop=info.get("loop", 0), filename=filename)
    try:
        writer.add_metadata(exif=exif, xmp=info.get("xmp"),
                            icc_profile=info.get("icc_profile", im.info.get("icc_profile")))
        mode = "RGBA" if alpha else "RGB"
        for k, frame in enumerate(_each_frame(im, save_all)):
            frame.load()
            delay = _delay(durations[k], k, filename) if animated else 0
            writer.add_frame(_pixels(frame, mode), mode, delay)
        data = writer.finish()
    finally:
        writer.close()
    fp.write(data)


def save(im, fp, filename):
    """Pillow's save handler."""
    _save_frames(im, fp, filename, save_all=False)


def save_all(im, fp, filename):
    """Pillow's save handler for save_all=True."""
    _save_frames(im, fp, filename, save_all=True)
