// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The DLL module: its handle, and the count of live objects and locks that
// DllCanUnloadNow reports.
#ifndef VELLUM_TOOLS_WIC_MODULE_H_
#define VELLUM_TOOLS_WIC_MODULE_H_

#include <windows.h>

#include <atomic>

namespace vellum::wic {

HMODULE ModuleHandle();
void ModuleAddRef();
void ModuleRelease();

// IUnknown for a COM object of one interface: QueryInterface answers IUnknown, the
// interface and whatever OtherInterface adds; the object deletes itself at its last Release,
// and the module stays loaded while it lives.
template <class Interface>
class ComObject : public Interface {
 public:
  ComObject() { ModuleAddRef(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    void* found = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(Interface))
                      ? static_cast<Interface*>(this)
                      : OtherInterface(iid);
    *object = found;
    if (!found) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return references_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = references_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() { ModuleRelease(); }
  // Another interface the object answers for iid, or null.
  virtual void* OtherInterface(REFIID) { return nullptr; }

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace vellum::wic

#endif  // VELLUM_TOOLS_WIC_MODULE_H_
