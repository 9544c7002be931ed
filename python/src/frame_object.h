/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 *
 * vellum.Frame: the pixels of one decoded frame in memory of its own, shown
 * through the buffer protocol (rows x columns x channels for the packed
 * formats, one flat run of bytes for planar YUV) and __array_interface__, so
 * that memoryview and numpy.asarray share the bytes instead of copying them.
 */
#ifndef VELLUM_PYTHON_FRAME_OBJECT_H_
#define VELLUM_PYTHON_FRAME_OBJECT_H_

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stdint.h>

/* One output format the Python side can ask for. */
typedef struct FrameMode {
  const char* name; /* "RGBA", "RGB", ... */
  int32_t format;   /* VELLUM_OUT_* */
  int32_t channels; /* bytes per pixel; 0 for planar YUV */
} FrameMode;

/* The mode called name, or NULL. */
const FrameMode* FindFrameMode(const char* name);

typedef struct FrameObject {
  PyObject ob_base;
  uint8_t* pixels; /* PyMem_RawMalloc'ed, nbytes long */
  Py_ssize_t nbytes;
  const FrameMode* mode;
  int32_t width;
  int32_t height;
  int32_t index; /* frame number in the file */
  int32_t delay; /* the frame's delay value; 0 for a still image */
  int ndim;
  Py_ssize_t shape[3];
  Py_ssize_t strides[3];
} FrameObject;

extern PyTypeObject FrameType;

/* Bytes that width x height pixels of mode take, planar YUV of a 4:4:4 or
 * 4:2:0 image as the decoder lays it out; -1 when that does not fit in a
 * Py_ssize_t. */
Py_ssize_t FrameByteCount(const FrameMode* mode, int32_t width, int32_t height, int chroma444);

/* A new frame with room for its pixels (not yet written), or NULL with a
 * Python exception set. Needs the GIL. */
FrameObject* NewFrame(const FrameMode* mode, int32_t width, int32_t height, int chroma444);

#endif /* VELLUM_PYTHON_FRAME_OBJECT_H_ */
