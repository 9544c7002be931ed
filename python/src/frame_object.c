/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * vellum.Frame: decoded pixels with the buffer protocol. */
#include "frame_object.h"

#include <string.h>
#include <vellum/vellumDecoder.h>

#include "structmember.h"

/* Each row gives a mode's Python name, the decoder's output format and its bytes per pixel. A
   channel count of 0 marks planar output, and both FrameByteCount and NewFrame branch on it.
   Frames keep a pointer to their row, so the table must outlive every frame. */
static const FrameMode kModes[] = {
    {"RGBA", VELLUM_OUT_RGBA, 4},
    {"RGB", VELLUM_OUT_RGB24, 3},
    {"RGBa", VELLUM_OUT_RGBA_PREMULTIPLIED, 4},
    {"BGRA", VELLUM_OUT_BGRA, 4},
    {"BGR", VELLUM_OUT_BGR24, 3},
    {"YUV", VELLUM_OUT_YUV_PLANAR, 0},
};

/* The match is case-sensitive, which is what separates RGBA from the premultiplied RGBa. An
   unknown name gives NULL with no Python exception set. */
const FrameMode* FindFrameMode(const char* name) {
  for (size_t i = 0; i < sizeof(kModes) / sizeof(kModes[0]); ++i) {
    if (strcmp(kModes[i].name, name) == 0) return &kModes[i];
  }
  return NULL;
}

/* Returns -1, without setting an exception, for a side below 1 or a total above PY_SSIZE_T_MAX. */
Py_ssize_t FrameByteCount(const FrameMode* mode, int32_t width, int32_t height, int chroma444) {
  if (width < 1 || height < 1) return -1;
  uint64_t w = (uint64_t)width, h = (uint64_t)height, total;
  if (mode->channels > 0) {
    total = w * h * (uint64_t)mode->channels;
  } else if (chroma444) {
    /* Three full-size planes with no rounding: 5x3 gives 45 bytes. */
    total = 3 * w * h;
  } else {
    /* Y of the even size, U and V of half of it each. */
    uint64_t ew = (w + 1) & ~(uint64_t)1, eh = (h + 1) & ~(uint64_t)1;
    /* Odd sides are rounded up first, so that the halved chroma planes cover the last column and
       row: 5x3 becomes 6x4, giving 24 + 2 * 3 * 2 = 36 bytes. */
    total = ew * eh + 2 * (ew / 2) * (eh / 2);
  }
  /* width and height are at most 65535 here, so total fits in 64 bits. */
  if (total > (uint64_t)PY_SSIZE_T_MAX) return -1;
  return (Py_ssize_t)total;
}

/* Returns a new reference whose pixels are still uninitialised, or NULL with an exception set.
   Needs the GIL, as it creates an object and may raise. */
FrameObject* NewFrame(const FrameMode* mode, int32_t width, int32_t height, int chroma444) {
  Py_ssize_t nbytes = FrameByteCount(mode, width, height, chroma444);
  if (nbytes < 0) {
    PyErr_Format(PyExc_OverflowError, "a %dx%d frame does not fit in memory", (int)width,
                 (int)height);
    return NULL;
  }
  FrameObject* f = PyObject_New(FrameObject, &FrameType);
  if (f == NULL) return NULL;
  /* The raw allocator may be called without the GIL and is seen by
   * tracemalloc, so a leaked frame shows there. */
  f->pixels = PyMem_RawMalloc((size_t)nbytes);
  if (f->pixels == NULL) {
    f->nbytes = 0;
    /* PyObject_New does not zero the fields, but dropping the last reference here runs
       Frame_dealloc, which reads only pixels, and freeing NULL does nothing. */
    Py_DECREF(f);
    return (FrameObject*)PyErr_NoMemory();
  }
  f->nbytes = nbytes;
  f->mode = mode;
  f->width = width;
  f->height = height;
  f->index = 0;
  f->delay = 0;
  if (mode->channels > 0) {
    /* Packed pixels are described as rows, columns, channels: a 5x3 RGB frame has shape (3, 5, 3)
       and strides (15, 3, 1). */
    f->ndim = 3;
    f->shape[0] = height;
    f->shape[1] = width;
    f->shape[2] = mode->channels;
    f->strides[2] = 1;
    f->strides[1] = mode->channels;
    f->strides[0] = (Py_ssize_t)width * mode->channels;
  } else {
    /* Subsampled planes differ in size, so planar data is exposed as one flat run of bytes. The
       remaining shape and strides entries stay unset; readers must stop at ndim. */
    f->ndim = 1;
    f->shape[0] = nbytes;
    f->strides[0] = 1;
  }
  return f;
}

static void Frame_dealloc(FrameObject* self) {
  PyMem_RawFree(self->pixels);
  Py_TYPE(self)->tp_free((PyObject*)self);
}

/* PyBuffer_FillInfo describes a writable flat run of bytes and makes the view hold a reference to
   the frame, which keeps the pixels alive until the view is released. */
static int Frame_getbuffer(FrameObject* self, Py_buffer* view, int flags) {
  if (PyBuffer_FillInfo(view, (PyObject*)self, self->pixels, self->nbytes, 0, flags) < 0) {
    return -1;
  }
  /* These flags are masks of several bits, hence the comparison with the whole mask. A consumer
     that did not ask for a shape keeps the flat description. The arrays belong to the frame and
     live as long as the view's reference. */
  if ((flags & PyBUF_ND) == PyBUF_ND) {
    view->ndim = self->ndim;
    view->shape = self->shape;
  }
  if ((flags & PyBUF_STRIDES) == PyBUF_STRIDES) view->strides = self->strides;
  return 0;
}

/* No release function is needed, since a view owns nothing beyond its reference to the frame. */
static PyBufferProcs Frame_as_buffer = {(getbufferproc)Frame_getbuffer, NULL};

/* len() counts bytes, not rows. */
static Py_ssize_t Frame_length(FrameObject* self) {
  return self->nbytes;
}

static PySequenceMethods Frame_as_sequence = {.sq_length = (lenfunc)Frame_length};

static PyObject* Frame_shape_tuple(FrameObject* self) {
  PyObject* t = PyTuple_New(self->ndim);
  if (t == NULL) return NULL;
  for (int i = 0; i < self->ndim; ++i) {
    PyObject* n = PyLong_FromSsize_t(self->shape[i]);
    if (n == NULL) {
      Py_DECREF(t);
      return NULL;
    }
    /* The tuple takes over the reference to n, so releasing t after a later failure also frees the
       earlier items. */
    PyTuple_SET_ITEM(t, i, n);
  }
  return t;
}

static PyObject* Frame_get_shape(FrameObject* self, void* closure) {
  (void)closure;
  return Frame_shape_tuple(self);
}

static PyObject* Frame_get_mode(FrameObject* self, void* closure) {
  (void)closure;
  return PyUnicode_FromString(self->mode->name);
}

static PyObject* Frame_get_size(FrameObject* self, void* closure) {
  (void)closure;
  return Py_BuildValue("(ii)", (int)self->width, (int)self->height);
}

/* Delay values are hundredths of a second, as the vellum tool writes them. */
static PyObject* Frame_get_duration(FrameObject* self, void* closure) {
  (void)closure;
  /* A delay of 4 hundredths gives 40 milliseconds. */
  return PyLong_FromLong((long)self->delay * 10);
}

static PyObject* Frame_get_array_interface(FrameObject* self, void* closure) {
  (void)closure;
  PyObject* shape = Frame_shape_tuple(self);
  if (shape == NULL) return NULL;
  /* N hands over the reference to shape, so it is not released here. Py_False marks the memory as
     writable, and leaving out strides tells NumPy that the rows are contiguous. */
  return Py_BuildValue("{s:N,s:s,s:(NO),s:i}", "shape", shape, "typestr", "|u1", "data",
                       PyLong_FromVoidPtr(self->pixels), Py_False, "version", 3);
}

static PyObject* Frame_tobytes(FrameObject* self, PyObject* unused) {
  (void)unused;
  return PyBytes_FromStringAndSize((const char*)self->pixels, self->nbytes);
}

static PyObject* Frame_repr(FrameObject* self) {
  return PyUnicode_FromFormat("<vellum.Frame %d mode=%s size=%dx%d>", (int)self->index,
                              self->mode->name, (int)self->width, (int)self->height);
}

/* Read-only, because the sizes must keep matching the allocated pixels. */
static PyMemberDef Frame_members[] = {
    {"width", T_INT, offsetof(FrameObject, width), READONLY, "width in pixels"},
    {"height", T_INT, offsetof(FrameObject, height), READONLY, "height in pixels"},
    {"index", T_INT, offsetof(FrameObject, index), READONLY, "frame number in the file"},
    {"delay", T_INT, offsetof(FrameObject, delay), READONLY,
     "the frame's delay value from the file (hundredths of a second); 0 for a still image"},
    {"nbytes", T_PYSSIZET, offsetof(FrameObject, nbytes), READONLY, "length in bytes"},
    {NULL, 0, 0, 0, NULL},
};

static PyGetSetDef Frame_getset[] = {
    {"mode", (getter)Frame_get_mode, NULL, "pixel format: RGBA, RGB, RGBa, BGRA, BGR or YUV", NULL},
    {"size", (getter)Frame_get_size, NULL, "(width, height)", NULL},
    {"shape", (getter)Frame_get_shape, NULL, "(height, width, channels); (nbytes,) for planar YUV",
     NULL},
    {"duration", (getter)Frame_get_duration, NULL, "the delay in milliseconds", NULL},
    {"__array_interface__", (getter)Frame_get_array_interface, NULL, "NumPy array interface", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

static PyMethodDef Frame_methods[] = {
    {"tobytes", (PyCFunction)Frame_tobytes, METH_NOARGS, "a copy of the pixels as bytes"},
    {NULL, NULL, 0, NULL},
};

/* With no tp_new, Python code cannot construct a Frame, so the methods can rely on the fields
   NewFrame sets. */
PyTypeObject FrameType = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "vellum.Frame",
    .tp_doc = PyDoc_STR("The pixels of one decoded frame. Rows run top to bottom with no gap; "
                        "memoryview() and numpy.asarray() share the bytes."),
    .tp_basicsize = sizeof(FrameObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_dealloc = (destructor)Frame_dealloc,
    .tp_repr = (reprfunc)Frame_repr,
    .tp_as_buffer = &Frame_as_buffer,
    .tp_as_sequence = &Frame_as_sequence,
    .tp_members = Frame_members,
    .tp_getset = Frame_getset,
    .tp_methods = Frame_methods,
};
