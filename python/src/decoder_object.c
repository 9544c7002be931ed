/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * vellum._vellum.Decoder: a decoder handle and the file bytes it reads. */
#include "decoder_object.h"

#include <stdint.h>
#include <string.h>

#include "frame_object.h"

/* Takes the object's lock; 0, with the lock not held, when the decoder is
 * closed. Waiting happens without the GIL, so a thread decoding on this
 * object never blocks the others' Python code, and no thread waits for the
 * lock while holding the GIL (the holder may need the GIL to finish). */
static int LockOpen(DecoderObject* self) {
  if (!PyThread_acquire_lock(self->lock, NOWAIT_LOCK)) {
    Py_BEGIN_ALLOW_THREADS;
    PyThread_acquire_lock(self->lock, WAIT_LOCK);
    Py_END_ALLOW_THREADS;
  }
  if (self->handle == NULL) {
    PyThread_release_lock(self->lock);
    return 0;
  }
  return 1;
}

static void Unlock(DecoderObject* self) {
  PyThread_release_lock(self->lock);
}

/* Copies the bytes of a bytes-like object into memory of the decoder's own,
 * which grows by doubling. Raises TypeError for anything else. */
static int GetBytes(PyObject* obj, Py_buffer* view) {
  if (PyObject_GetBuffer(obj, view, PyBUF_SIMPLE) < 0) {
    PyErr_Format(PyExc_TypeError, "file data must be a bytes-like object, not %.100s",
                 Py_TYPE(obj)->tp_name);
    return 0;
  }
  return 1;
}

/* Room for `needed` bytes in self->data; the caller holds the lock. */
static int Reserve(DecoderObject* self, Py_ssize_t needed) {
  if (needed <= self->capacity) return 1;
  Py_ssize_t capacity = self->capacity > INT32_MAX / 2 ? INT32_MAX : self->capacity * 2;
  if (capacity < needed) capacity = needed;
  uint8_t* grown = PyMem_RawRealloc(self->data, (size_t)capacity);
  if (grown == NULL) return 0;
  self->data = grown;
  self->capacity = capacity;
  return 1;
}

/* The 24 flag bits of the header record, which starts the record length
 * before bodyOffset; -1 when that lies outside the data. */
static int32_t HeaderFlags(const HeaderInfo* h, const uint8_t* p, Py_ssize_t size) {
  int animated = h->imageType == 3 || h->imageType == 4;
  int64_t record = animated ? 17 + 3 * (int64_t)h->colorCount : 13;
  int64_t start = (int64_t)h->bodyOffset - record;
  if (start < 0 || start + 3 > (int64_t)size) return -1;
  return (int32_t)(p[start] | (p[start + 1] << 8) | (p[start + 2] << 16));
}

static PyObject* Decoder_get_header(DecoderObject* self, void* closure);

PyObject* CreateDecoder(PyObject* module, PyObject* arg) {
  (void)module;
  Py_buffer view;
  if (!GetBytes(arg, &view)) return NULL;
  /* The library counts bytes in 32 bits; the package words the refusal. */
  if (view.len > INT32_MAX) {
    PyBuffer_Release(&view);
    return Py_BuildValue("(iO)", VELLUM_ERR_INVALID, Py_None);
  }
  DecoderObject* self = PyObject_New(DecoderObject, &DecoderType);
  if (self == NULL) {
    PyBuffer_Release(&view);
    return NULL;
  }
  self->handle = NULL;
  self->size = view.len;
  self->capacity = view.len > 0 ? view.len : 1;
  self->data = PyMem_RawMalloc((size_t)self->capacity);
  self->lock = PyThread_allocate_lock();
  if (self->data == NULL || self->lock == NULL) {
    PyBuffer_Release(&view);
    Py_DECREF(self);
    return PyErr_NoMemory();
  }
  memcpy(self->data, view.buf, (size_t)view.len);
  PyBuffer_Release(&view);

  /* No other thread can reach the object yet. */
  const int32_t size = (int32_t)self->size;
  memset(&self->header, 0, sizeof(self->header));
  int32_t rc = vellumParseHeader(self->data, size, &self->header);
  if (rc != VELLUM_OK) {
    Py_DECREF(self);
    return Py_BuildValue("(iO)", (int)rc, Py_None);
  }
  void* handle;
  Py_BEGIN_ALLOW_THREADS;
  handle = vellumDecCreate(self->data, size);
  Py_END_ALLOW_THREADS;
  self->handle = handle;
  self->flags = HeaderFlags(&self->header, self->data, self->size);
  if (handle == NULL) {
    PyObject* header = Decoder_get_header(self, NULL);
    Py_DECREF(self);
    return header == NULL ? NULL : Py_BuildValue("(iN)", 8, header);
  }
  return Py_BuildValue("(iN)", VELLUM_OK, (PyObject*)self);
}

static void Decoder_dealloc(DecoderObject* self) {
  vellumDecDestroy(self->handle);
  PyMem_RawFree(self->data);
  if (self->lock != NULL) PyThread_free_lock(self->lock);
  Py_TYPE(self)->tp_free((PyObject*)self);
}

static PyObject* Decoder_close(DecoderObject* self, PyObject* unused) {
  (void)unused;
  if (!LockOpen(self)) Py_RETURN_NONE;
  void* handle = self->handle;
  uint8_t* data = self->data;
  self->handle = NULL;
  self->data = NULL;
  self->size = self->capacity = 0;
  Unlock(self);
  vellumDecDestroy(handle);
  PyMem_RawFree(data);
  Py_RETURN_NONE;
}

/* append(chunk) -> code: adds bytes after those given so far; ERR_INVALID,
 * adding nothing, when the file would exceed 2147483647 bytes. */
static PyObject* Decoder_append(DecoderObject* self, PyObject* chunk) {
  Py_buffer view;
  if (!GetBytes(chunk, &view)) return NULL;
  int32_t rc = VELLUM_OK;
  if (!LockOpen(self)) {
    rc = DECODER_CLOSED;
  } else if (view.len > INT32_MAX - self->size) {
    rc = VELLUM_ERR_INVALID;
  } else if (!Reserve(self, self->size + view.len)) {
    Unlock(self);
    PyBuffer_Release(&view);
    return PyErr_NoMemory();
  } else {
    memcpy(self->data + self->size, view.buf, (size_t)view.len);
    self->size += view.len;
  }
  if (rc != DECODER_CLOSED) Unlock(self);
  PyBuffer_Release(&view);
  return PyLong_FromLong(rc);
}

static int ParseFrame(PyObject* arg, int32_t* frame) {
  long v = PyLong_AsLong(arg);
  if (v == -1 && PyErr_Occurred()) return 0;
  if (v < INT32_MIN || v > INT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "frame number out of range");
    return 0;
  }
  *frame = (int32_t)v;
  return 1;
}

static PyObject* Decoder_can_decode(DecoderObject* self, PyObject* arg) {
  int32_t frame;
  if (!ParseFrame(arg, &frame)) return NULL;
  if (!LockOpen(self)) return PyLong_FromLong(DECODER_CLOSED);
  int32_t rc;
  Py_BEGIN_ALLOW_THREADS;
  rc = vellumCanDecode(self->handle, self->data, (int32_t)self->size, frame);
  Py_END_ALLOW_THREADS;
  Unlock(self);
  return PyLong_FromLong(rc);
}

static PyObject* Decoder_delay(DecoderObject* self, PyObject* arg) {
  int32_t frame, delay = -1;
  if (!ParseFrame(arg, &frame)) return NULL;
  if (!LockOpen(self)) return Py_BuildValue("(ii)", DECODER_CLOSED, -1);
  int32_t rc;
  Py_BEGIN_ALLOW_THREADS;
  rc = vellumGetDelayTime(self->handle, self->data, (int32_t)self->size, frame, &delay);
  Py_END_ALLOW_THREADS;
  Unlock(self);
  return Py_BuildValue("(ii)", (int)rc, (int)delay);
}

/* (code, bytes of 3 x count or None when the table is empty). The map is
 * copied under the lock, since the next read on the handle frees it. */
static PyObject* Decoder_color_map(DecoderObject* self, PyObject* unused) {
  (void)unused;
  ColorMap* map = NULL;
  PyObject* colors = NULL;
  if (!LockOpen(self)) return Py_BuildValue("(iO)", DECODER_CLOSED, Py_None);
  int32_t rc;
  Py_BEGIN_ALLOW_THREADS;
  rc = vellumGetColorMap(self->handle, self->data, (int32_t)self->size, &map);
  Py_END_ALLOW_THREADS;
  Py_ssize_t count = rc == VELLUM_OK && map != NULL ? map->colorCount : 0;
  int missing = count > 0 && map->colors == NULL; /* no memory for the entries */
  if (count > 0 && !missing) {
    colors = PyBytes_FromStringAndSize((const char*)map->colors, count * 3);
  }
  Unlock(self);
  if (missing) return PyErr_NoMemory();
  if (count > 0 && colors == NULL) return NULL;
  if (colors == NULL) {
    Py_INCREF(Py_None);
    colors = Py_None;
  }
  return Py_BuildValue("(iN)", (int)rc, colors);
}

/* (code, body or None). The body points into the bytes, so it is copied
 * before the lock is let go. */
static PyObject* Decoder_additional_info(DecoderObject* self, PyObject* arg) {
  unsigned long tag = PyLong_AsUnsignedLong(arg);
  if (tag == (unsigned long)-1 && PyErr_Occurred()) return NULL;
  if (tag > UINT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "tag out of range");
    return NULL;
  }
  uint8_t* body = NULL;
  int32_t length = 0;
  if (!LockOpen(self)) return Py_BuildValue("(iO)", DECODER_CLOSED, Py_None);
  const uint8_t* base = self->data;
  const Py_ssize_t size = self->size;
  int32_t rc;
  Py_BEGIN_ALLOW_THREADS;
  rc = vellumGetAdditionalInfo(self->handle, base, (int32_t)size, (uint32_t)tag, &body, &length);
  Py_END_ALLOW_THREADS;
  PyObject* result;
  if (rc != VELLUM_OK) {
    result = Py_BuildValue("(iO)", (int)rc, Py_None);
  } else if (body == NULL || length < 0 || body < base || body - base > size - length) {
    /* The body must lie inside the bytes given; anything else would be a
     * library fault, and is not read. */
    PyErr_SetString(PyExc_RuntimeError, "info record outside the file data");
    result = NULL;
  } else {
    result = Py_BuildValue("(iy#)", (int)rc, (const char*)body, (Py_ssize_t)length);
  }
  Unlock(self);
  return result;
}

/* Runs vellumDecodeImage without the GIL into pixels, which must hold a
 * width x height picture of format. */
static int32_t DecodeUnlocked(DecoderObject* self, int32_t frame, int32_t width, int32_t height,
                              int32_t format, uint8_t* pixels, int32_t* delay) {
  if (!LockOpen(self)) return DECODER_CLOSED;
  OutputBuffer out = {pixels, 0, width, height, format, 0};
  int32_t rc;
  Py_BEGIN_ALLOW_THREADS;
  rc = vellumDecodeImage(self->handle, self->data, (int32_t)self->size, frame, &out);
  Py_END_ALLOW_THREADS;
  Unlock(self);
  if (rc == VELLUM_OK) *delay = out.delayTime;
  return rc;
}

static int ParseRequest(PyObject* args, int32_t* frame, int32_t* width, int32_t* height,
                        const FrameMode** mode, PyObject** extra) {
  int f, w, h;
  const char* name;
  if (extra != NULL) {
    if (!PyArg_ParseTuple(args, "iiisO", &f, &w, &h, &name, extra)) return 0;
  } else if (!PyArg_ParseTuple(args, "iiis", &f, &w, &h, &name)) {
    return 0;
  }
  *mode = FindFrameMode(name);
  if (*mode == NULL) {
    PyErr_Format(PyExc_ValueError, "unknown mode %R (RGBA, RGB, RGBa, BGRA, BGR or YUV)",
                 PyTuple_GET_ITEM(args, 3));
    return 0;
  }
  if (w < 1 || h < 1 || w > 65535 || h > 65535) {
    PyErr_Format(PyExc_ValueError, "output size %dx%d outside 1 to 65535", w, h);
    return 0;
  }
  *frame = f;
  *width = w;
  *height = h;
  return 1;
}

/* decode(frame, width, height, mode) -> (code, Frame or None) */
static PyObject* Decoder_decode(DecoderObject* self, PyObject* args) {
  int32_t frame, width, height, delay = 0;
  const FrameMode* mode;
  if (!ParseRequest(args, &frame, &width, &height, &mode, NULL)) return NULL;
  int chroma444 = self->flags >= 0 && (self->flags & 0x80) != 0;
  FrameObject* out = NewFrame(mode, width, height, chroma444);
  if (out == NULL) return NULL;
  int32_t rc = DecodeUnlocked(self, frame, width, height, mode->format, out->pixels, &delay);
  if (rc != VELLUM_OK) {
    Py_DECREF(out);
    return Py_BuildValue("(iO)", (int)rc, Py_None);
  }
  out->index = frame;
  out->delay = delay;
  return Py_BuildValue("(iN)", VELLUM_OK, (PyObject*)out);
}

/* decode_rows(frame, width, height, mode, rows) -> (code, delay): decodes a
 * 4-byte mode into an image whose rows are given as the address of an array
 * of height row pointers of width x 4 bytes each (Pillow's image memory).
 * Rows that follow one another in memory are written in place; otherwise
 * the picture goes through a buffer of its own and is copied row by row. */
static PyObject* Decoder_decode_rows(DecoderObject* self, PyObject* args) {
  int32_t frame, width, height, delay = 0;
  const FrameMode* mode;
  PyObject* rows_arg;
  if (!ParseRequest(args, &frame, &width, &height, &mode, &rows_arg)) return NULL;
  if (mode->channels != 4) {
    PyErr_SetString(PyExc_ValueError, "decode_rows takes a 4-byte mode");
    return NULL;
  }
  uint8_t** rows = (uint8_t**)PyLong_AsVoidPtr(rows_arg);
  if (rows == NULL) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "no row pointers");
    return NULL;
  }
  size_t stride = (size_t)width * 4;
  int contiguous = 1;
  for (int32_t y = 1; y < height && contiguous; ++y) {
    contiguous = rows[y] == rows[0] + (size_t)y * stride;
  }
  if (contiguous) {
    int32_t rc = DecodeUnlocked(self, frame, width, height, mode->format, rows[0], &delay);
    return Py_BuildValue("(ii)", (int)rc, (int)delay);
  }
  uint8_t* buffer = PyMem_RawMalloc(stride * (size_t)height);
  if (buffer == NULL) return PyErr_NoMemory();
  int32_t rc = DecodeUnlocked(self, frame, width, height, mode->format, buffer, &delay);
  if (rc == VELLUM_OK) {
    for (int32_t y = 0; y < height; ++y) memcpy(rows[y], buffer + (size_t)y * stride, stride);
  }
  PyMem_RawFree(buffer);
  return Py_BuildValue("(ii)", (int)rc, (int)delay);
}

static PyObject* Decoder_get_header(DecoderObject* self, void* closure) {
  (void)closure;
  const HeaderInfo* h = &self->header;
  return Py_BuildValue("{s:i,s:i,s:i,s:i,s:i,s:i,s:i,s:i,s:i}", "body_offset", (int)h->bodyOffset,
                       "width", (int)h->width, "height", (int)h->height, "flag_bit4",
                       (int)h->flagBit4, "flags_low", (int)h->flagsLow, "image_type",
                       (int)h->imageType, "frame_count", (int)h->frameCount, "color_count",
                       (int)h->colorCount, "flags", (int)self->flags);
}

/* A copy of the bytes so far; None once closed. */
static PyObject* Decoder_get_data(DecoderObject* self, void* closure) {
  (void)closure;
  if (!LockOpen(self)) Py_RETURN_NONE;
  PyObject* copy = PyBytes_FromStringAndSize((const char*)self->data, self->size);
  Unlock(self);
  return copy;
}

static PyObject* Decoder_get_size(DecoderObject* self, void* closure) {
  (void)closure;
  if (!LockOpen(self)) return PyLong_FromLong(DECODER_CLOSED);
  Py_ssize_t size = self->size;
  Unlock(self);
  return PyLong_FromSsize_t(size);
}

static PyMethodDef Decoder_methods[] = {
    {"close", (PyCFunction)Decoder_close, METH_NOARGS, "release the handle and the bytes"},
    {"append", (PyCFunction)Decoder_append, METH_O,
     "append(chunk) -> code: add bytes after those given so far"},
    {"can_decode", (PyCFunction)Decoder_can_decode, METH_O, "vellumCanDecode -> code"},
    {"delay", (PyCFunction)Decoder_delay, METH_O, "vellumGetDelayTime -> (code, delay)"},
    {"color_map", (PyCFunction)Decoder_color_map, METH_NOARGS,
     "vellumGetColorMap -> (code, bytes or None)"},
    {"additional_info", (PyCFunction)Decoder_additional_info, METH_O,
     "vellumGetAdditionalInfo -> (code, bytes or None)"},
    {"decode", (PyCFunction)Decoder_decode, METH_VARARGS,
     "decode(frame, width, height, mode) -> (code, Frame or None)"},
    {"decode_rows", (PyCFunction)Decoder_decode_rows, METH_VARARGS,
     "decode_rows(frame, width, height, mode, rows) -> (code, delay)"},
    {NULL, NULL, 0, NULL},
};

static PyGetSetDef Decoder_getset[] = {
    {"header", (getter)Decoder_get_header, NULL, "the header facts", NULL},
    {"data", (getter)Decoder_get_data, NULL, "a copy of the file's bytes; None once closed",
     NULL},
    {"size", (getter)Decoder_get_size, NULL, "the number of file bytes; -1 once closed", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

PyTypeObject DecoderType = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "vellum._vellum.Decoder",
    .tp_doc = PyDoc_STR("A decoder handle over one file's bytes; made by create()."),
    .tp_basicsize = sizeof(DecoderObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_dealloc = (destructor)Decoder_dealloc,
    .tp_methods = Decoder_methods,
    .tp_getset = Decoder_getset,
};
