/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 *
 * vellum._vellum.Decoder: one decoder handle over one file's bytes. Every
 * call returns the library's result code instead of raising, so that the
 * Python layer words the exception. Decodes run without the GIL; a lock of
 * the object's own keeps its handle to one thread at a time.
 */
#ifndef VELLUM_PYTHON_DECODER_OBJECT_H_
#define VELLUM_PYTHON_DECODER_OBJECT_H_

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>
#include <vellum/vellumDecoder.h>

typedef struct DecoderObject {
  PyObject ob_base;
  void* handle;
  PyObject* data; /* the file's bytes so far, a bytes object */
  PyThread_type_lock lock;
  HeaderInfo header; /* from vellumParseHeader */
  int32_t flags;     /* the header's 24 flag bits */
} DecoderObject;

extern PyTypeObject DecoderType;

/* create(data) -> (code, Decoder or None): the result code of the header
 * parse, or 8 (codec set-up) when the handle could not be made. */
PyObject* CreateDecoder(PyObject* module, PyObject* data);

#endif /* VELLUM_PYTHON_DECODER_OBJECT_H_ */
