# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Pillow plugin: importing this module lets PIL.Image.open read VELLUM files
and Image.save write them (format "VELLUM", extension .vlm).

Images open as RGB, or RGBA when they carry an alpha plane. Animations seek
to any frame, with info["duration"] (milliseconds) set for the frame sought.
info["exif"] (with the "Exif\\0\\0" prefix, so getexif() reads it),
info["xmp"] and info["icc_profile"] hold the file's metadata. draft() and
thumbnail() ask the decoder for the smaller picture instead of decoding at
full size and resizing. The save options and the modes written are in
vellum._pillow_save.
"""
import math

from PIL import Image, ImageFile

from ._image import Image as VellumImage
from ._metadata import exif_for_pillow
from ._pillow_save import save, save_all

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


def register():
    """Registers the plugin with Pillow (importing this module does it)."""
    Image.register_open(FORMAT, VellumImageFile, _accept)
    Image.register_save(FORMAT, save)
    Image.register_save_all(FORMAT, save_all)
    Image.register_extensions(FORMAT, [".vlm"])
    Image.register_mime(FORMAT, "image/x-vellum")


register()
