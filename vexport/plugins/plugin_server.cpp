// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/plugin_server.h"

#include <atomic>

#include "vexport/plugins/bmp_plugin.h"
#include "vexport/plugins/capability_records.h"
#include "vexport/plugins/hdrop_plugin.h"
#include "vexport/plugins/kbr_plugin.h"
#include "vexport/plugins/kvd30_plugin.h"
#include "vexport/plugins/kvd40_plugin.h"
#include "vexport/plugins/wmf_plugin.h"

namespace vexport {
namespace {

std::atomic<int32_t> g_module_objects{0};

// A new object of the class with no reference yet, or null for an id the module does not serve.
IUnknown* NewServedObject(const CLSID& clsid) {
  if (IsEqualCLSID(clsid, CLSID_CIECapsPlugIn)) return new CIECapsPlugIn;
  if (IsEqualCLSID(clsid, CLSID_CIEKvd40Plugin)) return static_cast<IOrvIEPlugin*>(new CIEKvd40Plugin);
  if (IsEqualCLSID(clsid, CLSID_CIEKbrPlugin)) return static_cast<IOrvIEPlugin*>(new CIEKbrPlugin);
  if (IsEqualCLSID(clsid, CLSID_CIEKvd30Plugin)) return static_cast<IOrvIEPlugin*>(new CIEKvd30Plugin);
  if (IsEqualCLSID(clsid, CLSID_CIEBmpPlugin)) return static_cast<IOrvIEPlugin*>(new CIEBmpPlugin);
  if (IsEqualCLSID(clsid, CLSID_CIEWmfPlugin)) return static_cast<IOrvIEPlugin*>(new CIEWmfPlugin);
  if (IsEqualCLSID(clsid, CLSID_CIEHDropPlugin)) return static_cast<IOrvIEPlugin*>(new CIEHDropPlugin);
  return nullptr;
}

}  // namespace

int32_t ModuleObjectCount() { return g_module_objects.load(); }
void LockModule() { ++g_module_objects; }
void UnlockModule() { --g_module_objects; }

IUnknown* CreateServedObject(const CLSID& clsid, HRESULT* result) {
  try {
    IUnknown* object = NewServedObject(clsid);
    *result = object ? S_OK : E_FAIL;
    if (object) object->AddRef();
    return object;
  } catch (const std::bad_alloc&) {
    *result = E_OUTOFMEMORY;
    return nullptr;
  }
}

HRESULT CDllClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return IsEqualIID(iid, IID_IUnknown) ? E_FAIL : E_NOINTERFACE;
  HRESULT result = S_OK;
  IUnknown* made = CreateServedObject(clsid_, &result);
  if (!made) return result;
  result = made->QueryInterface(iid, object);
  made->Release();
  return result;
}

HRESULT CDllClassFactory::LockServer(BOOL lock) {
  if (lock) LockModule();
  else UnlockModule();
  return S_OK;
}

}  // namespace vexport
