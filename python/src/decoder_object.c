/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * vellum._vellum.Decoder: a decoder handle and the file bytes it reads. */
#include "decoder_object.h"

#include <stdint.h>
#include <string.h>

#include "frame_object.h"

/* The handle's own lock. Waiting for it happens without the GIL, so a
 * thread decoding on this object never blocks the others' Python code. */
static void LockHandle(DecoderObject* self) {
  if (!PyThread_acquire_lock(self->lock, NOWAIT_LOCK)) {
    PyThreadState* state = PyEval_SaveThread();
    PyThread_acquire_lock(self->lock, WAIT_LOCK);
    PyEval_RestoreThread(state);
  }
}

static void UnlockHandle(DecoderObject* self) {
  PyThread_release_lock(self->lock);
}

/* The library counts bytes in 32 bits. */
static int CheckData(PyObject* data) {
  if (!PyBytes_Check(data)) {
    PyErr_SetString(PyExc_TypeError, "file data must be bytes");
    return 0;
  }
  if (PyBytes_GET_SIZE(data) > INT32_MAX) {
    PyErr_SetString(PyExc_ValueError, "files above 2147483647 bytes cannot be decoded");
    return 0;
  }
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

PyObject* CreateDecoder(PyObject* module, PyObject* data) {
  (void)module;
  if (!CheckData(data)) return NULL;
  const uint8_t* p = (const uint8_t*)PyBytes_AS_STRING(data);
  int32_t size = (int32_t)PyBytes_GET_SIZE(data);
  HeaderInfo header;
  memset(&header, 0, sizeof(header));
  int32_t rc = vellumParseHeader(p, size, &header);
  if (rc != VELLUM_OK) return Py_BuildValue("(iO)", (int)rc, Py_None);

  PyThreadState* state = PyEval_SaveThread();
  void* handle = vellumDecCreate(p, size);
  PyEval_RestoreThread(state);
  if (handle == NULL) return Py_BuildValue("(iO)", 8, Py_None);

  DecoderObject* self = PyObject_New(DecoderObject, &DecoderType);
  if (self == NULL) {
    vellumDecDestroy(handle);
    return NULL;
  }
  self->handle = handle;
  self->header = header;
  self->flags = HeaderFlags(&header, p, size);
  Py_INCREF(data);
  self->data = data;
  self->lock = PyThread_allocate_lock();
  if (self->lock == NULL) {
    Py_DECREF(self);
    return PyErr_NoMemory();
  }
  return Py_BuildValue("(iN)", VELLUM_OK, (PyObject*)self);
}

static void Decoder_dealloc(DecoderObject* self) {
  vellumDecDestroy(self->handle);
  Py_XDECREF(self->data);
  if (self->lock != NULL) PyThread_free_lock(self->lock);
  Py_TYPE(self)->tp_free((PyObject*)self);
}

static PyObject* Decoder_close(DecoderObject* self, PyObject* unused) {
  (void)unused;
  LockHandle(self);
  void* handle = self->handle;
  self->handle = NULL;
  UnlockHandle(self);
  vellumDecDestroy(handle);
  Py_RETURN_NONE;
}

static PyObject* Decoder_set_data(DecoderObject* self, PyObject* data) {
  if (!CheckData(data)) return NULL;
  /* A decode in flight holds its own reference to the old bytes. */
  Py_INCREF(data);
  Py_SETREF(self->data, data);
  Py_RETURN_NONE;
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
  LockHandle(self);
  int32_t rc = vellumCanDecode(self->handle, (const uint8_t*)PyBytes_AS_STRING(self->data),
                               (int32_t)PyBytes_GET_SIZE(self->data), frame);
  UnlockHandle(self);
  return PyLong_FromLong(rc);
}

static PyObject* Decoder_delay(DecoderObject* self, PyObject* arg) {
  int32_t frame, delay = -1;
  if (!ParseFrame(arg, &frame)) return NULL;
  LockHandle(self);
  int32_t rc = vellumGetDelayTime(self->handle, (const uint8_t*)PyBytes_AS_STRING(self->data),
                                  (int32_t)PyBytes_GET_SIZE(self->data), frame, &delay);
  UnlockHandle(self);
  return Py_BuildValue("(ii)", (int)rc, (int)delay);
}

/* (code, bytes of 3 x count or None when the table is empty). The map is
 * copied under the lock, since the next read on the handle frees it. */
static PyObject* Decoder_color_map(DecoderObject* self, PyObject* unused) {
  (void)unused;
  ColorMap* map = NULL;
  PyObject* colors = NULL;
  LockHandle(self);
  int32_t rc = vellumGetColorMap(self->handle, (const uint8_t*)PyBytes_AS_STRING(self->data),
                                 (int32_t)PyBytes_GET_SIZE(self->data), &map);
  Py_ssize_t count = rc == VELLUM_OK && map != NULL ? map->colorCount : 0;
  int missing = count > 0 && map->colors == NULL; /* no memory for the entries */
  if (count > 0 && !missing) {
    colors = PyBytes_FromStringAndSize((const char*)map->colors, count * 3);
  }
  UnlockHandle(self);
  if (missing) return PyErr_NoMemory();
  if (count > 0 && colors == NULL) return NULL;
  if (colors == NULL) {
    Py_INCREF(Py_None);
    colors = Py_None;
  }
  return Py_BuildValue("(iN)", (int)rc, colors);
}

static PyObject* Decoder_additional_info(DecoderObject* self, PyObject* arg) {
  unsigned long tag = PyLong_AsUnsignedLong(arg);
  if (tag == (unsigned long)-1 && PyErr_Occurred()) return NULL;
  if (tag > UINT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "tag out of range");
    return NULL;
  }
  uint8_t* body = NULL;
  int32_t length = 0;
  const char* base = PyBytes_AS_STRING(self->data);
  Py_ssize_t size = PyBytes_GET_SIZE(self->data);
  LockHandle(self);
  int32_t rc = vellumGetAdditionalInfo(self->handle, (const uint8_t*)base, (int32_t)size,
                                       (uint32_t)tag, &body, &length);
  UnlockHandle(self);
  if (rc != VELLUM_OK) return Py_BuildValue("(iO)", (int)rc, Py_None);
  /* The body must lie inside the caller's bytes; anything else would be a
   * library fault, and is not read. */
  if (body == NULL || length < 0 || (const char*)body < base ||
      (const char*)body - base > size - length) {
    PyErr_SetString(PyExc_RuntimeError, "info record outside the file data");
    return NULL;
  }
  return Py_BuildValue("(iy#)", (int)rc, (const char*)body, (Py_ssize_t)length);
}

/* Runs vellumDecodeImage without the GIL into pixels, which must hold a
 * width x height picture of format. */
static int32_t DecodeUnlocked(DecoderObject* self, int32_t frame, int32_t width, int32_t height,
                              int32_t format, uint8_t* pixels, int32_t* delay) {
  PyObject* data = self->data;
  Py_INCREF(data);
  const uint8_t* p = (const uint8_t*)PyBytes_AS_STRING(data);
  int32_t size = (int32_t)PyBytes_GET_SIZE(data);
  OutputBuffer out = {pixels, 0, width, height, format, 0};
  PyThreadState* state = PyEval_SaveThread();
  PyThread_acquire_lock(self->lock, WAIT_LOCK);
  int32_t rc = vellumDecodeImage(self->handle, p, size, frame, &out);
  PyThread_release_lock(self->lock);
  PyEval_RestoreThread(state);
  Py_DECREF(data);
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

static PyObject* Decoder_get_data(DecoderObject* self, void* closure) {
  (void)closure;
  Py_INCREF(self->data);
  return self->data;
}

static PyMethodDef Decoder_methods[] = {
    {"close", (PyCFunction)Decoder_close, METH_NOARGS, "release the handle"},
    {"set_data", (PyCFunction)Decoder_set_data, METH_O, "pass the file's bytes anew"},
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
    {"data", (getter)Decoder_get_data, NULL, "the file's bytes", NULL},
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
