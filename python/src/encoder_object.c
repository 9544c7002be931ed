/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * vellum._vellum.Encoder: an encoder handle writing one file. */
#include "encoder_object.h"

#include <stdint.h>
#include <string.h>

/* Takes the object's lock; 0, with the lock not held and ValueError set,
 * when the encoder is closed. Waiting happens without the GIL, so a thread
 * encoding on this object never blocks the others' Python code. */
static int LockOpen(EncoderObject* self) {
  if (!PyThread_acquire_lock(self->lock, NOWAIT_LOCK)) {
    Py_BEGIN_ALLOW_THREADS;
    PyThread_acquire_lock(self->lock, WAIT_LOCK);
    Py_END_ALLOW_THREADS;
  }
  if (self->encoder == NULL) {
    PyThread_release_lock(self->lock);
    PyErr_SetString(PyExc_ValueError, "the encoder is closed");
    return 0;
  }
  return 1;
}

static void Unlock(EncoderObject* self) {
  PyThread_release_lock(self->lock);
}

PyObject* CreateEncoder(PyObject* module, PyObject* args) {
  (void)module;
  int width, height, quality, lossless, chroma, loop;
  if (!PyArg_ParseTuple(args, "iiipii", &width, &height, &quality, &lossless, &chroma, &loop)) {
    return NULL;
  }
  VellumEncodeOptions options;
  vellumEncodeOptionsInit(&options);
  options.quality = quality;
  options.lossless = lossless;
  if (chroma >= 0) options.chroma = chroma;
  options.loopCount = loop;
  VellumEncoder* encoder = NULL;
  /* libx265 sets up its pools and look-ahead here; the reason of a failure
   * is kept for this thread. */
  PyThreadState* state = PyEval_SaveThread();
  int32_t rc = vellumEncoderCreate(&options, width, height, &encoder);
  const char* reason = rc != VELLUM_ENC_OK ? vellumEncoderLastError(NULL) : NULL;
  PyEval_RestoreThread(state);
  if (rc != VELLUM_ENC_OK) {
    vellumEncoderDestroy(encoder);
    return Py_BuildValue("(is)", (int)rc, reason != NULL ? reason : "");
  }
  EncoderObject* self = PyObject_New(EncoderObject, &EncoderType);
  if (self == NULL) {
    vellumEncoderDestroy(encoder);
    return NULL;
  }
  self->encoder = encoder;
  self->width = width;
  self->height = height;
  self->lock = PyThread_allocate_lock();
  if (self->lock == NULL) {
    Py_DECREF(self);
    return PyErr_NoMemory();
  }
  return Py_BuildValue("(iN)", VELLUM_ENC_OK, (PyObject*)self);
}

static void Encoder_dealloc(EncoderObject* self) {
  vellumEncoderDestroy(self->encoder);
  if (self->lock != NULL) PyThread_free_lock(self->lock);
  Py_TYPE(self)->tp_free((PyObject*)self);
}

static PyObject* Encoder_close(EncoderObject* self, PyObject* unused) {
  (void)unused;
  if (!LockOpen(self)) {
    PyErr_Clear(); /* closing twice is allowed */
    Py_RETURN_NONE;
  }
  VellumEncoder* encoder = self->encoder;
  self->encoder = NULL;
  Unlock(self);
  vellumEncoderDestroy(encoder);
  Py_RETURN_NONE;
}

/* add_info(tag, body) -> code */
static PyObject* Encoder_add_info(EncoderObject* self, PyObject* args) {
  int tag;
  Py_buffer body;
  if (!PyArg_ParseTuple(args, "iy*", &tag, &body)) return NULL;
  /* A body longer than 32 bits can count is passed as INT32_MAX bytes, so
   * the library refuses it as too long, with its own reason. */
  int32_t size = body.len > INT32_MAX ? INT32_MAX : (int32_t)body.len;
  if (!LockOpen(self)) {
    PyBuffer_Release(&body);
    return NULL;
  }
  int32_t rc = vellumEncoderAddInfo(self->encoder, tag, (const uint8_t*)body.buf, size);
  Unlock(self);
  PyBuffer_Release(&body);
  return PyLong_FromLong(rc);
}

/* Bytes per pixel of a frame format name, and the library's format value. */
static int ParseFormat(const char* name, int32_t* format, int32_t* bytes) {
  if (strcmp(name, "RGB") == 0) {
    *format = VELLUM_PIXELS_RGB24;
    *bytes = 3;
  } else if (strcmp(name, "RGBA") == 0) {
    *format = VELLUM_PIXELS_RGBA;
    *bytes = 4;
  } else {
    PyErr_Format(PyExc_ValueError, "unknown frame format %s (RGB or RGBA)", name);
    return 0;
  }
  return 1;
}

/* add_frame(pixels, mode, delay) -> code: pixels are width x height pixels
 * of mode "RGB" or "RGBA", rows packed top to bottom. They are encoded
 * without the GIL; the buffer stays held (and a bytearray unresizable)
 * until the library is done with it. */
static PyObject* Encoder_add_frame(EncoderObject* self, PyObject* args) {
  Py_buffer pixels;
  const char* mode;
  int delay;
  if (!PyArg_ParseTuple(args, "y*si", &pixels, &mode, &delay)) return NULL;
  int32_t format, bytes;
  if (!ParseFormat(mode, &format, &bytes)) {
    PyBuffer_Release(&pixels);
    return NULL;
  }
  uint64_t stride = (uint64_t)self->width * (uint64_t)bytes;
  uint64_t need = stride * (uint64_t)self->height;
  if (stride > INT32_MAX || (uint64_t)pixels.len != need) {
    PyErr_Format(PyExc_ValueError, "a %dx%d %s frame is %llu bytes; %zd given", (int)self->width,
                 (int)self->height, mode, (unsigned long long)need, pixels.len);
    PyBuffer_Release(&pixels);
    return NULL;
  }
  if (!LockOpen(self)) {
    PyBuffer_Release(&pixels);
    return NULL;
  }
  PyThreadState* state = PyEval_SaveThread();
  int32_t rc = vellumEncoderAddFrame(self->encoder, (const uint8_t*)pixels.buf, (int32_t)stride,
                                     format, delay);
  PyEval_RestoreThread(state);
  Unlock(self);
  PyBuffer_Release(&pixels);
  return PyLong_FromLong(rc);
}

/* The file's bytes as Finish hands them over, gathered without the GIL. */
typedef struct Output {
  uint8_t* data;
  size_t size;
  size_t capacity;
  int no_memory; /* a piece did not fit in memory */
} Output;

/* The write callback of vellumEncoderFinish: 0 when the piece is kept. */
static int32_t Gather(void* user, const uint8_t* data, size_t size) {
  Output* out = (Output*)user;
  if (size > out->capacity - out->size) {
    size_t capacity = out->capacity > 0 ? out->capacity : 65536;
    while (size > capacity - out->size) {
      if (capacity > SIZE_MAX / 2) {
        out->no_memory = 1;
        return 1;
      }
      capacity *= 2;
    }
    uint8_t* grown = PyMem_RawRealloc(out->data, capacity);
    if (grown == NULL) {
      out->no_memory = 1;
      return 1;
    }
    out->data = grown;
    out->capacity = capacity;
  }
  memcpy(out->data + out->size, data, size);
  out->size += size;
  return 0;
}

/* finish() -> (code, bytes or None) */
static PyObject* Encoder_finish(EncoderObject* self, PyObject* unused) {
  (void)unused;
  Output out = {NULL, 0, 0, 0};
  if (!LockOpen(self)) return NULL;
  PyThreadState* state = PyEval_SaveThread();
  int32_t rc = vellumEncoderFinish(self->encoder, Gather, &out);
  PyEval_RestoreThread(state);
  Unlock(self);
  PyObject* result;
  if (out.no_memory) {
    result = PyErr_NoMemory();
  } else if (rc != VELLUM_ENC_OK) {
    result = Py_BuildValue("(iO)", (int)rc, Py_None);
  } else if (out.size > (size_t)PY_SSIZE_T_MAX) {
    result = PyErr_NoMemory();
  } else {
    result = Py_BuildValue("(iy#)", VELLUM_ENC_OK, (const char*)out.data, (Py_ssize_t)out.size);
  }
  PyMem_RawFree(out.data);
  return result;
}

static PyObject* Encoder_get_last_error(EncoderObject* self, void* closure) {
  (void)closure;
  if (!LockOpen(self)) return NULL;
  const char* reason = vellumEncoderLastError(self->encoder);
  PyObject* text = PyUnicode_DecodeUTF8(reason, (Py_ssize_t)strlen(reason), "replace");
  Unlock(self);
  return text;
}

static PyMethodDef Encoder_methods[] = {
    {"close", (PyCFunction)Encoder_close, METH_NOARGS, "release the handle"},
    {"add_info", (PyCFunction)Encoder_add_info, METH_VARARGS,
     "vellumEncoderAddInfo(tag, body) -> code"},
    {"add_frame", (PyCFunction)Encoder_add_frame, METH_VARARGS,
     "vellumEncoderAddFrame(pixels, mode, delay) -> code"},
    {"finish", (PyCFunction)Encoder_finish, METH_NOARGS,
     "vellumEncoderFinish -> (code, the file's bytes or None)"},
    {NULL, NULL, 0, NULL},
};

static PyGetSetDef Encoder_getset[] = {
    {"last_error", (getter)Encoder_get_last_error, NULL, "the reason of the last failure", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

PyTypeObject EncoderType = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "vellum._vellum.Encoder",
    .tp_doc = PyDoc_STR("An encoder handle writing one file; made by create_encoder()."),
    .tp_basicsize = sizeof(EncoderObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_dealloc = (destructor)Encoder_dealloc,
    .tp_methods = Encoder_methods,
    .tp_getset = Encoder_getset,
};
