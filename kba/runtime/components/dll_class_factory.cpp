// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/components/dll_class_factory.h"

#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/library_frame.h"
#include "platform/com/hresult.h"

CDllClassFactory::CDllClassFactory(REFCLSID clsid) : clsid_(clsid) { KbaLockModule(true); }

CDllClassFactory::~CDllClassFactory() { KbaLockModule(false); }

HRESULT CDllClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return IsEqualIID(iid, IID_IUnknown) ? E_FAIL : E_NOINTERFACE;
  IUnknown* object = KbaCreateBuiltInObject(clsid_);
  if (!object) return E_FAIL;
  const HRESULT result = object->QueryInterface(iid, out);
  object->Release();
  return result;
}

HRESULT CDllClassFactory::LockServer(BOOL lock) {
  KbaLockModule(lock != FALSE);
  return S_OK;
}
