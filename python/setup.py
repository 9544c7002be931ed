# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
"""Builds the vellum._vellum extension against an installed libvellumDecoder.

Where the library is found, first match wins:
  VELLUM_INCLUDE_DIR and VELLUM_LIBRARY_DIR (the directory holding
  vellum/vellumDecoder.h, and the one holding libvellumDecoder.so);
  VELLUM_PREFIX (PREFIX/include and PREFIX/lib);
  pkg-config vellumDecoder;
  /usr/local.
The library directory is recorded as the extension's run path, so the module
finds the library there without LD_LIBRARY_PATH or ldconfig; with
VELLUM_SYSTEM_LIBRARY=1 (a distribution's package, whose library is in the
dynamic linker's own path) none is recorded.

The writer (vellum's Pillow save) needs libvellumEncoder, looked for in
VELLUM_ENCODER_LIBRARY_DIR, else beside libvellumDecoder, with
vellum/vellumEncoder.h beside vellum/vellumDecoder.h. Without it the package
is built to read only.
"""
import glob
import os
import shlex
import subprocess

from setuptools import Extension, setup


def _pkg_config():
    try:
        out = subprocess.run(["pkg-config", "--cflags", "--libs", "vellumDecoder"],
                             check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    includes = [os.path.normpath(a[2:]) for a in shlex.split(out) if a.startswith("-I")]
    libdirs = [os.path.normpath(a[2:]) for a in shlex.split(out) if a.startswith("-L")]
    return includes, libdirs


def _library_dirs():
    inc, lib = os.environ.get("VELLUM_INCLUDE_DIR"), os.environ.get("VELLUM_LIBRARY_DIR")
    if inc and lib:
        return [inc], [lib]
    prefix = os.environ.get("VELLUM_PREFIX")
    if prefix:
        return [os.path.join(prefix, "include")], [os.path.join(prefix, "lib")]
    found = _pkg_config()
    if found is not None:
        return found
    return ["/usr/local/include"], ["/usr/local/lib"]


def _encoder_library_dirs(include_dirs, library_dirs):
    """The directories to link libvellumEncoder from, or None when the
    encoder library or its header is not there."""
    found = os.environ.get("VELLUM_ENCODER_LIBRARY_DIR")
    dirs = [found] if found else library_dirs
    header = any(os.path.isfile(os.path.join(d, "vellum", "vellumEncoder.h")) for d in include_dirs)
    library = any(glob.glob(os.path.join(d, "libvellumEncoder.so*")) for d in dirs)
    return dirs if header and library else None


include_dirs, library_dirs = _library_dirs()
encoder_dirs = _encoder_library_dirs(include_dirs, library_dirs)

# The project's own checks build with -Werror; a user's build never does.
compile_args = ["-std=c99", "-Wall", "-Wextra"]
if os.environ.get("VELLUM_WERROR") == "1":
    compile_args.append("-Werror")

sources = ["src/module.c", "src/decoder_object.c", "src/frame_object.c"]
libraries = ["vellumDecoder"]
if encoder_dirs is not None:
    sources.append("src/encoder_object.c")
    libraries.append("vellumEncoder")
    library_dirs = library_dirs + [d for d in encoder_dirs if d not in library_dirs]

extension = Extension(
    "vellum._vellum",
    sources=sources,
    include_dirs=include_dirs,
    library_dirs=library_dirs,
    runtime_library_dirs=[] if os.environ.get("VELLUM_SYSTEM_LIBRARY") == "1" else library_dirs,
    libraries=libraries,
    define_macros=[("VELLUM_HAVE_ENCODER", "1" if encoder_dirs is not None else "0")],
    extra_compile_args=compile_args,
)

setup(ext_modules=[extension])
