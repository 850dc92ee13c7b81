// SPDX-License-Identifier: GPL-3.0-or-later
// A component library for the component engine's tests: it serves two classes through
// DllGetClassObject and agrees to be unloaded when no object and no lock of it is left.
#include <atomic>

#include "kba/orv_unknown.h"
#include "kba/runtime/components/tests/helpers/test_component.h"
#include "platform/com/hresult.h"

namespace {

int g_library_marker = 0;
std::atomic<int> g_live{0};  // objects, factories and server locks

class TestComponent final : public COrvUnknown<ITestComponent, IID_ITestComponent> {
 public:
  explicit TestComponent(REFCLSID clsid) : clsid_(clsid) { ++g_live; }
  ~TestComponent() override { --g_live; }
  const int* Library() override { return &g_library_marker; }
  CLSID Class() override { return clsid_; }

 private:
  CLSID clsid_;
};

class Factory final : public COrvUnknown<IClassFactory, IID_IClassFactory> {
 public:
  explicit Factory(REFCLSID clsid) : clsid_(clsid) { ++g_live; }
  ~Factory() override { --g_live; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* object = new TestComponent(clsid_);
    object->AddRef();
    const HRESULT result = object->QueryInterface(iid, out);
    object->Release();
    return result;
  }
  HRESULT LockServer(BOOL lock) override {
    g_live += lock ? 1 : -1;
    return S_OK;
  }

 private:
  CLSID clsid_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const int* TestComponentLibrary() { return &g_library_marker; }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_TestComponentA) && !IsEqualCLSID(clsid, CLSID_TestComponentB)) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  auto* factory = new Factory(clsid);
  factory->AddRef();
  const HRESULT result = factory->QueryInterface(iid, out);
  factory->Release();
  return result;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }
