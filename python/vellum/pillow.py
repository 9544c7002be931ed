# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Pillow plugin: importing this module lets PIL.Image.open read VELLUM files
and Image.save write them (format "VELLUM", extension .vlm).

Images open as RGB, or RGBA when they carry an alpha plane. Animations seek
to any frame, with info["duration"] (milliseconds) set for the frame sought.
info["exif"] (with the "Exif\\0\\0" prefix, so getexif() reads it),
info["xmp"] and info["icc_profile"] hold the file's metadata. draft() and
thumbnail() ask the decoder for the smaller picture instead of decoding at
full size and resizing. Saving is described at _save.
"""
import math

from PIL import Image, ImageFile

from ._errors import EncodeError
from ._image import Image as VellumImage
from ._metadata import exif_for_pillow
from ._writer import Writer

FORMAT = "VELLUM"
MAGIC = b"VELLUM"


def _accept(prefix):
    return prefix[:6] == MAGIC


def _fit_within(size, bound):
    """The size that thumbnail() gives an image of `size` to fit in `bound`,
    keeping the aspect ratio; None when the image already fits."""
    width, height = size
    x, y = (math.floor(v) for v in bound)
    if x >= width and y >= height:
        return None
    aspect = width / height

    def nearest(value, error):
        # floor or ceil of value, whichever gives the aspect nearer to the
        # image's, and at least 1
        return max(min(math.floor(value), math.ceil(value), key=error), 1)

    if x / y >= aspect:
        x = nearest(y * aspect, lambda n: abs(aspect - n / y))
    else:
        y = nearest(x / aspect, lambda n: 0 if n == 0 else abs(aspect - x / n))
    return x, y


def _cover(size, bound):
    """The smallest size with the image's aspect ratio that covers `bound`,
    or None when that is not smaller than the image."""
    width, height = size
    bw, bh = (math.ceil(v) for v in bound)
    scale = min(width / bw, height / bh)
    if scale <= 1:
        return None
    # The side that sets the scale gets its requested length, the other the
    # nearest length of the same aspect that still covers its bound.
    return (max(bw, round(width / scale)), max(bh, round(height / scale)))


class VellumImageFile(ImageFile.ImageFile):
    format = FORMAT
    format_description = "VELLUM image"

    def _open(self):
        self._vellum = VellumImage(self.fp.read(), filename=self.filename or None)
        v = self._vellum
        self._set_mode("RGBA" if v.has_alpha else "RGB")
        self._size = v.size
        self.n_frames = max(1, v.n_frames)
        self.is_animated = self.n_frames > 1
        self._frame = 0
        self._frame_info(0)
        self._pending()
        for key, body in (("exif", v.exif), ("xmp", v.xmp), ("icc_profile", v.icc_profile)):
            if body is not None:
                self.info[key] = exif_for_pillow(body) if key == "exif" else body

    def _set_mode(self, mode):
        # Newer Pillow makes Image.mode a read-only property over _mode.
        if isinstance(getattr(type(self), "mode", None), property):
            self._mode = mode
        else:
            self.mode = mode

    def _pending(self):
        # Marks the current frame as not yet decoded; load() decodes it.
        self.tile = [("vellum", (0, 0) + self.size, 0, None)]

    def _frame_info(self, frame):
        if self._vellum.is_animated:
            durations = self._vellum.durations
            if frame < len(durations) and durations[frame] is not None:
                self.info["duration"] = durations[frame]
            else:
                self.info.pop("duration", None)

    def seek(self, frame):
        if not self._seek_check(frame):
            return
        self._frame = frame
        self._frame_info(frame)
        self._pending()

    def tell(self):
        return self._frame

    def draft(self, mode, size):
        """Makes load() decode at the smallest size of the image's aspect
        ratio that covers `size` (the mode stays). Returns (mode, box) as
        Pillow expects, or None when nothing changes or the frame is
        already loaded."""
        if not self.tile or size is None:
            return None
        target = _cover(self.size, size)
        if target is None:
            return None
        self._size = target
        self._pending()
        return self.mode, (0, 0) + target

    def thumbnail(self, size, resample=Image.Resampling.BICUBIC, reducing_gap=2.0):
        """Before the frame is loaded, the decoder scales it straight to the
        thumbnail's size (a box filter), so the full-size picture is never
        made. reducing_gap=None, or an image already loaded, takes Pillow's
        own path: full decode, then resize with `resample`."""
        if reducing_gap is None or not self.tile:
            return super().thumbnail(size, resample, reducing_gap)
        target = _fit_within(self.size, size)
        if target is None:
            return None
        self._size = target
        self._pending()
        self.load()
        return None

    def load(self):
        if self.tile:
            self.load_prepare()
            # `core` keeps the image memory alive while the decode writes it
            # without the GIL, whatever another thread does to self.im.
            core = self.im
            rows = dict(core.unsafe_ptrs)["image"] if _HAVE_ROW_POINTERS else None
            if rows is not None:
                self._vellum._decode_into(rows, self._frame, core.size, "RGBA")
            else:
                frame = self._vellum.decode(self._frame, self.size, "RGBA")
                self.im = Image.frombuffer("RGBA", self.size, frame, "raw", "RGBA", 0, 1) \
                    .convert(self.mode).im
            self.tile = []
            if self._exclusive_fp and self._close_exclusive_fp_after_loading and self.fp:
                self.fp.close()
                self.fp = None
        return Image.Image.load(self)


# Pillow's image memory holds RGB and RGBA pixels in 4 bytes each, so an RGBA
# decode (alpha 255 without an alpha plane) fills either in place.
_HAVE_ROW_POINTERS = hasattr(Image.core.new("RGB", (1, 1)), "unsafe_ptrs")


# Modes of 16-bit grey samples (a 16-bit grey PNG opens as "I").
_SIXTEEN_BIT_GREY = ("I", "I;16", "I;16L", "I;16B", "I;16N")


def _has_alpha(frame):
    return ("A" in frame.mode or "a" in frame.mode or "transparency" in frame.info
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
    """Writes im (save_all: with its frames and append_images) to fp.

    Options of save(): quality (0..100, higher is better; default 57),
    lossless (the RGB and alpha bytes come back exactly), chroma ("420" or
    "444"), exif (bytes with or without the "Exif\\0\\0" prefix, or an
    Image.Exif), xmp (bytes or str), icc_profile (default: the image's
    info["icc_profile"]; pass None to leave it out); for animations duration
    (milliseconds, one number or one per frame; default each frame's
    info["duration"]) and loop (0 for ever, the default).

    Modes: RGB and RGBA are written as they are; LA, La, PA, RGBa, and P or
    any mode with transparency, as RGBA; 16-bit grey (I;16*, and I, read as
    16-bit samples) as the high byte of each sample, grey RGB; other modes
    as Pillow converts them to RGB. Frames of an animation all have the
    first frame's size; if any has alpha, all are written with alpha.
    """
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


def _save(im, fp, filename):
    _save_frames(im, fp, filename, save_all=False)


def _save_all(im, fp, filename):
    _save_frames(im, fp, filename, save_all=True)


def register():
    """Registers the plugin with Pillow (importing this module does it)."""
    Image.register_open(FORMAT, VellumImageFile, _accept)
    Image.register_save(FORMAT, _save)
    Image.register_save_all(FORMAT, _save_all)
    Image.register_extensions(FORMAT, [".vlm"])
    Image.register_mime(FORMAT, "image/x-vellum")


register()
