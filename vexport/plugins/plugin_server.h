// SPDX-License-Identifier: GPL-3.0-or-later
// The pack as a component server: the class ids it serves, the count of its live objects that
// decides whether it may be unloaded, and the class factory the component engine creates its
// objects through.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

DEFINE_GUID(CLSID_CIECapsPlugIn, 0x6D7A12B9, 0xACED, 0x46F4, 0x85, 0xD1, 0x4D, 0xDF, 0x3C, 0x05, 0x1C, 0x5E);
DEFINE_GUID(CLSID_CIEKvd40Plugin, 0x5CBC0A60, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEBmpPlugin, 0x5CBC0A61, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEWmfPlugin, 0x5CBC0A62, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEKbrPlugin, 0x5CBC0A63, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEKvd30Plugin, 0x5CBC0A65, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEHDropPlugin, 0x5CBC0A66, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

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
