/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 *
 * vellum._vellum.Encoder: one libvellumEncoder handle writing one file.
 * Calls return the library's result code instead of raising, and
 * last_error holds its reason, so that the Python layer words the
 * exception. Frames are encoded without the GIL, with the caller's pixel
 * buffer held for the call; a lock of the object's own keeps its handle to
 * one thread at a time.
 */
#ifndef VELLUM_PYTHON_ENCODER_OBJECT_H_
#define VELLUM_PYTHON_ENCODER_OBJECT_H_

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>
#include <vellum/vellumEncoder.h>

typedef struct EncoderObject {
  PyObject ob_base;
  VellumEncoder* encoder; /* NULL once closed */
  PyThread_type_lock lock;
  int32_t width;
  int32_t height;
} EncoderObject;

extern PyTypeObject EncoderType;

/* create_encoder(width, height, quality, lossless, chroma, loop) ->
 * (code, Encoder or the reason of the failure); quality and chroma -1 ask
 * for the library's defaults. */
PyObject* CreateEncoder(PyObject* module, PyObject* args);

#endif /* VELLUM_PYTHON_ENCODER_OBJECT_H_ */
