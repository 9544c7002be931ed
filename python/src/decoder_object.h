/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 *
 * vellum._vellum.Decoder: one decoder handle over one file's bytes. Every
 * call returns the library's result code instead of raising, so that the
 * Python layer words the exception; a call on a closed decoder returns
 * DECODER_CLOSED. Decodes run without the GIL.
 *
 * An object may be shared by threads. Its lock guards the handle and the
 * file's bytes together: every library call, and every change of the bytes
 * (append, close), runs holding it, so no call ever reads bytes that another
 * thread is replacing or freeing.
 */
#ifndef VELLUM_PYTHON_DECODER_OBJECT_H_
#define VELLUM_PYTHON_DECODER_OBJECT_H_

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>
#include <vellum/vellumDecoder.h>

/* The result of every call on a closed decoder. */
#define DECODER_CLOSED (-1)

typedef struct DecoderObject {
  PyObject ob_base;
  PyThread_type_lock lock;
  /* Guarded by lock: */
  void* handle;   /* NULL once closed */
  uint8_t* data;  /* the file's bytes so far, PyMem_RawMalloc'ed; NULL once closed */
  Py_ssize_t size;
  Py_ssize_t capacity; /* grows by doubling, so appends cost what they add */
  /* Fixed at creation: */
  HeaderInfo header; /* from vellumParseHeader */
  int32_t flags;     /* the header's 24 flag bits */
} DecoderObject;

extern PyTypeObject DecoderType;

/* create(data) -> (code, Decoder) on success; (8, header facts as the
 * Decoder's header gives them) when the header parsed but no handle could
 * be made (codec set-up); (the header parse's code, None) otherwise. data is
 * any bytes-like object, copied; ERR_INVALID for one above 2147483647
 * bytes. */
PyObject* CreateDecoder(PyObject* module, PyObject* data);

#endif /* VELLUM_PYTHON_DECODER_OBJECT_H_ */
