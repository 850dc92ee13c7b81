// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/components/dll_class_factory.h"

#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/library_frame.h"
#include "platform/com/hresult.h"

CDllClassFactory::CDllClassFactory(REFCLSID clsid) : clsid_(clsid) { KbaLockModule(true); }

CDllClassFactory::~CDllClassFactory() { KbaLockModule(false); }

HRESULT CDllClassFactory::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG CDllClassFactory::AddRef() { return ++references_; }

ULONG CDllClassFactory::Release() {
  const ULONG remaining = --references_;
  if (remaining == 0) delete this;
  return remaining;
}

HRESULT CDllClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Aggregation is not supported.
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
