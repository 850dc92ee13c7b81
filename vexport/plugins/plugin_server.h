// SPDX-License-Identifier: GPL-3.0-or-later
// The pack as a component server: the count of its live objects that decides whether it may be
// unloaded, and the class factory the component engine creates its objects through.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "vexport/plugins/plugin_classes.h"

namespace vexport {

// The number of the module's live objects, class factories and server locks.
int32_t ModuleObjectCount();
void LockModule();
void UnlockModule();

// A base of every object the module hands out: it counts as one of the module's objects for
// its whole life.
class CModuleObject {
 public:
  CModuleObject() { LockModule(); }
  CModuleObject(const CModuleObject&) = delete;
  CModuleObject& operator=(const CModuleObject&) = delete;
  ~CModuleObject() { UnlockModule(); }
};

// Makes the objects of one class id, whatever the id: the id is looked up when an instance is
// asked for.
class CDllClassFactory final : public COrvUnknown<IClassFactory, IID_IClassFactory>, CModuleObject {
 public:
  explicit CDllClassFactory(const CLSID& clsid) : clsid_(clsid) {}

  // Without an outer object: the object for the class id, asked for `iid`; E_FAIL for an id
  // the module does not serve. The module aggregates nothing.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  CLSID clsid_;
};

// A new object of a served class with one reference, or null (an id not served, or no memory:
// `result` tells which).
IUnknown* CreateServedObject(const CLSID& clsid, HRESULT* result);

}  // namespace vexport

extern "C" {
// The class factory of a class id, asked for IClassFactory only (any other id, even IUnknown's,
// is E_FAIL); *object is null on every failure.
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// S_OK when no object of the module lives and no lock is held, else S_FALSE.
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow();
}
