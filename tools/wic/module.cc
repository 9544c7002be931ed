// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The in-process server's entry points: DllMain, DllGetClassObject (the
// decoder's class factory), DllCanUnloadNow, DllRegisterServer and
// DllUnregisterServer.
#include "module.h"

#include <shlobj.h>
#include <wincodec.h>

#include <new>

#include "bitmap_decoder.h"
#include "registration.h"
#include "vellum_wic_ids.h"

namespace vellum::wic {

namespace {

HMODULE g_module = nullptr;
// Raised and lowered by each ComObject's constructor and destructor and by LockServer;
// DllCanUnloadNow lets the DLL go only at 0.
std::atomic<long> g_moduleReferences{0};

class DecoderFactory final : public ComObject<IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IWICBitmapDecoder* decoder = NewBitmapDecoder();
    if (!decoder) return E_OUTOFMEMORY;
    // On success the count goes from 1 to 2 here and back to 1 at the Release, leaving the caller
    // the only owner. When iid is not supported, the Release takes it to 0 and deletes the
    // decoder.
    const HRESULT hr = decoder->QueryInterface(iid, object);
    decoder->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    // Each locking call needs an unlocking one, or the count never returns to 0 and the DLL stays
    // loaded.
    if (lock) {
      ModuleAddRef();
    } else {
      ModuleRelease();
    }
    return S_OK;
  }

 private:
  ~DecoderFactory() override = default;
};

}  // namespace

HMODULE ModuleHandle() { return g_module; }
void ModuleAddRef() { g_moduleReferences.fetch_add(1); }
void ModuleRelease() { g_moduleReferences.fetch_sub(1); }

}  // namespace vellum::wic

extern "C" {

// The exports, as the .def file names them (olectl.h declares only some).
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // DllRegisterServer needs this handle to find the DLL's own path; a null handle would give the
    // path of the host's executable.
    vellum::wic::g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_VellumWicDecoder)) return CLASS_E_CLASSNOTAVAILABLE;
  // Every call makes a new factory, whose first reference is dropped after QueryInterface as in
  // CreateInstance.
  IClassFactory* factory = new (std::nothrow) vellum::wic::DecoderFactory;
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

STDAPI DllCanUnloadNow() {
  return vellum::wic::g_moduleReferences.load() == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  // Paths of up to 32767 characters: longer ones are refused rather than cut.
  static wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(vellum::wic::g_module, path, ARRAYSIZE(path));
  if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
  // A path that does not fit is cut and the array's size is returned, so 32768 means cut and 32767
  // is the longest accepted.
  if (length >= ARRAYSIZE(path)) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  const HRESULT hr =
      vellum::wic::WriteRegistration({HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE}, path);
  if (SUCCEEDED(hr)) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return hr;
}

STDAPI DllUnregisterServer() {
  const HRESULT hr = vellum::wic::RemoveRegistration({HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE});
  // Sent even after a failure, since some of the keys may already be gone.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return hr;
}

}  // extern "C"
