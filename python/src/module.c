/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * vellum._vellum: the extension module over libvellumDecoder, and over
 * libvellumEncoder where the package was built with it (create_encoder). */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <vellum/vellumDecoder.h>

#include "decoder_object.h"
#include "frame_object.h"
#if VELLUM_HAVE_ENCODER
#include "encoder_object.h"
#endif

/* Builds the Python module: PyInit__vellum creates it from the static definition, then readies and
   attaches the types whose instances the create functions return. Decoding itself goes through
   those objects, and the module-level functions only make them or report the interface version.
   The encoder's function and type sit behind the same build switch, so they appear together or not
   at all. */
static PyObject* Module_version(PyObject* module, PyObject* unused) {
  (void)module;
  (void)unused;
  return PyLong_FromLong(vellumDecGetVersion());
}

static PyMethodDef Module_methods[] = {
    {"create", (PyCFunction)CreateDecoder, METH_O,
     "create(data: bytes) -> (code, Decoder or None)"},
#if VELLUM_HAVE_ENCODER
    {"create_encoder", (PyCFunction)CreateEncoder, METH_VARARGS,
     "create_encoder(width, height, quality, lossless, chroma, loop) -> "
     "(code, Encoder or the reason)"},
#endif
    {"library_version", (PyCFunction)Module_version, METH_NOARGS,
     "the library's interface version (vellumDecGetVersion)"},
    {NULL, NULL, 0, NULL},
};

/* A size of -1 tells Python the module keeps its state in globals, here the static types, and so
   does not support sub-interpreters. */
static struct PyModuleDef Module = {
    PyModuleDef_HEAD_INIT,
    .m_name = "vellum._vellum",
    .m_doc = "Low-level binding of libvellumDecoder; use the vellum package instead.",
    .m_size = -1,
    .m_methods = Module_methods,
};

/* Returns 1 on success, or 0 with a Python exception set. */
static int AddType(PyObject* m, const char* name, PyTypeObject* type) {
  if (PyType_Ready(type) < 0) return 0;
  /* PyModule_AddObject takes over a reference only when it succeeds, so the failure path must drop
     this one itself. */
  Py_INCREF(type);
  if (PyModule_AddObject(m, name, (PyObject*)type) < 0) {
    Py_DECREF(type);
    return 0;
  }
  return 1;
}

PyMODINIT_FUNC PyInit__vellum(void) {
  PyObject* m = PyModule_Create(&Module);
  if (m == NULL) return NULL;
  if (!AddType(m, "Frame", &FrameType) || !AddType(m, "Decoder", &DecoderType)) {
    Py_DECREF(m);
    return NULL;
  }
#if VELLUM_HAVE_ENCODER
  if (!AddType(m, "Encoder", &EncoderType)) {
    Py_DECREF(m);
    return NULL;
  }
#endif
  return m;
}
