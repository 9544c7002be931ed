/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * vellum._vellum: the extension module over libvellumDecoder. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <vellum/vellumDecoder.h>

#include "decoder_object.h"
#include "frame_object.h"

static PyObject* Module_version(PyObject* module, PyObject* unused) {
  (void)module;
  (void)unused;
  return PyLong_FromLong(vellumDecGetVersion());
}

static PyMethodDef Module_methods[] = {
    {"create", (PyCFunction)CreateDecoder, METH_O,
     "create(data: bytes) -> (code, Decoder or None)"},
    {"library_version", (PyCFunction)Module_version, METH_NOARGS,
     "the library's interface version (vellumDecGetVersion)"},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef Module = {
    PyModuleDef_HEAD_INIT,
    .m_name = "vellum._vellum",
    .m_doc = "Low-level binding of libvellumDecoder; use the vellum package instead.",
    .m_size = -1,
    .m_methods = Module_methods,
};

PyMODINIT_FUNC PyInit__vellum(void) {
  if (PyType_Ready(&FrameType) < 0 || PyType_Ready(&DecoderType) < 0) return NULL;
  PyObject* m = PyModule_Create(&Module);
  if (m == NULL) return NULL;
  Py_INCREF(&FrameType);
  if (PyModule_AddObject(m, "Frame", (PyObject*)&FrameType) < 0) {
    Py_DECREF(&FrameType);
    Py_DECREF(m);
    return NULL;
  }
  Py_INCREF(&DecoderType);
  if (PyModule_AddObject(m, "Decoder", (PyObject*)&DecoderType) < 0) {
    Py_DECREF(&DecoderType);
    Py_DECREF(m);
    return NULL;
  }
  return m;
}
