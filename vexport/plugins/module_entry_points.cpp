// SPDX-License-Identifier: GPL-3.0-or-later
// The two functions the component engine calls in the module. They stand apart from the class
// factory, so that a program linking the pack's areas beside the support library, whose own
// module has entry points of these names, takes only what its code calls.
#include <new>

#include "vexport/plugins/plugin_server.h"

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(iid, IID_IClassFactory)) return E_FAIL;
  vexport::CDllClassFactory* factory = new (std::nothrow) vexport::CDllClassFactory(clsid);
  if (!factory) return E_OUTOFMEMORY;
  factory->AddRef();
  const HRESULT result = factory->QueryInterface(iid, object);
  factory->Release();
  return result;
}

HRESULT DllCanUnloadNow() { return vexport::ModuleObjectCount() == 0 ? S_OK : S_FALSE; }
