// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/components/component_engine.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/com/com.h"

namespace {
HMODULE g_description_module = nullptr;

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

std::mutex& ClassLock() {
  static std::mutex lock;
  return lock;
}

std::map<GUID, KgiCreateProc, GuidLess>& Classes() {
  static std::map<GUID, KgiCreateProc, GuidLess> classes;
  return classes;
}

KgiCreateProc FindClass(REFCLSID clsid) {
  const std::lock_guard<std::mutex> hold(ClassLock());
  const auto found = Classes().find(clsid);
  return found == Classes().end() ? nullptr : found->second;
}

}  // namespace

void KgiSetModuleHandle(HMODULE module) { g_description_module = module; }

HMODULE KgiGetModuleHandle() { return g_description_module; }

// No component descriptions are read yet: starting and stopping have nothing to do.
HRESULT KgiInitialize() { return S_OK; }

HRESULT KgiUninitialize() { return S_OK; }

void KgiRegisterClass(REFCLSID clsid, KgiCreateProc create) {
  const std::lock_guard<std::mutex> hold(ClassLock());
  if (create) {
    Classes()[clsid] = create;
  } else {
    Classes().erase(clsid);
  }
}

HRESULT KgiCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const KgiCreateProc create = FindClass(clsid);
  if (!create) return CoCreateInstance(clsid, outer, context, iid, out);
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* object = create();
  if (!object) return E_OUTOFMEMORY;
  const HRESULT result = object->QueryInterface(iid, out);
  object->Release();
  return result;
}
