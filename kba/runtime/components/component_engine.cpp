// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/components/component_engine.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kba/runtime/components/object_builder.h"
#include "kba/runtime/kept_listing.h"
#include "kba/runtime/xml/tag_parser.h"
#include "platform/com/com.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

using GetClassObjectProc = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowProc = HRESULT (*)();

struct ComponentEntry {
  std::string library;
  std::vector<CLSID> ids;
};

struct LoadedLibrary {
  HMODULE module;
  CanUnloadNowProc can_unload_now;
  GetClassObjectProc get_class_object;
};

// The lists exist between the first start and the last stop.
struct Engine {
  std::vector<ComponentEntry> components;
  std::vector<LoadedLibrary> loaded;
  int32_t server_locks = 0;
};

HMODULE g_description_module = nullptr;
unsigned g_start_count = 0;
std::vector<std::pair<CLSID, KgiCreateProc>> g_registered;  // under the engine lock
std::unique_ptr<Engine> g_engine;

// The engine lock is re-entrant, since a component may create further components while it is
// being created. It lives for the whole process, so a call after the last stop finds it.
std::recursive_mutex& EngineLock() {
  static std::recursive_mutex lock;
  return lock;
}

KgiCreateProc FindRegistered(REFCLSID clsid) {
  for (const auto& [id, create] : g_registered) {
    if (IsEqualCLSID(id, clsid)) return create;
  }
  return nullptr;
}

HRESULT CreateRegistered(KgiCreateProc create, IUnknown* outer, REFIID iid, void** out) {
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* object = create();
  if (!object) return E_OUTOFMEMORY;
  const HRESULT result = object->QueryInterface(iid, out);
  object->Release();
  return result;
}

const ComponentEntry* FindClass(REFCLSID clsid) {
  if (!g_engine) return nullptr;
  for (const ComponentEntry& entry : g_engine->components) {
    if (std::any_of(entry.ids.begin(), entry.ids.end(), [&](const CLSID& id) { return IsEqualCLSID(id, clsid); })) {
      return &entry;
    }
  }
  return nullptr;
}

// The class factory of a class from its described library, which is loaded and kept.
HRESULT FactoryFromLibrary(const ComponentEntry& entry, REFCLSID clsid, IClassFactory** factory) {
  HMODULE module = LoadLibraryA(entry.library.c_str());
  if (!module) return E_INVALIDARG;
  auto& loaded = g_engine->loaded;
  const auto known = std::find_if(loaded.begin(), loaded.end(), [&](const LoadedLibrary& l) { return l.module == module; });
  if (known != loaded.end()) {
    FreeLibrary(module);
    return known->get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory));
  }
  const auto can_unload_now = reinterpret_cast<CanUnloadNowProc>(GetProcAddress(module, "DllCanUnloadNow"));
  const auto get_class_object = reinterpret_cast<GetClassObjectProc>(GetProcAddress(module, "DllGetClassObject"));
  if (!can_unload_now || !get_class_object) {
    FreeLibrary(module);
    return E_FAIL;
  }
  const HRESULT result = get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory));
  if (FAILED(result)) {
    FreeLibrary(module);
    return result;
  }
  loaded.push_back({module, can_unload_now, get_class_object});
  return result;
}

// The factory of a described class; E_FAIL when no description names it.
HRESULT DescribedFactory(REFCLSID clsid, IClassFactory** factory) {
  *factory = nullptr;
  const ComponentEntry* entry = FindClass(clsid);
  if (!entry) return E_FAIL;
  return FactoryFromLibrary(*entry, clsid, factory);
}

HRESULT CreateDescribed(REFCLSID clsid, REFIID iid, void** out) {
  IClassFactory* factory = nullptr;
  HRESULT result = DescribedFactory(clsid, &factory);
  if (FAILED(result)) return result;
  IUnknown* object = nullptr;
  result = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
  factory->Release();
  if (FAILED(result)) return result;
  result = object->QueryInterface(iid, out);
  object->Release();
  return result;
}

HRESULT FactoryOfDescribed(REFCLSID clsid, REFIID iid, void** out) {
  IClassFactory* factory = nullptr;
  HRESULT result = DescribedFactory(clsid, &factory);
  if (FAILED(result)) return result;
  result = factory->QueryInterface(iid, out);
  factory->Release();
  return result;
}

void FreeUnusedLibraries() {
  if (!g_engine) return;
  std::erase_if(g_engine->loaded, [](const LoadedLibrary& library) {
    if (library.can_unload_now() != S_OK) return false;
    FreeLibrary(library.module);
    return true;
  });
}

// Reads every ".idc" file in the folder of the description module.
HRESULT ReadDescriptions() {
  char module_path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(g_description_module, module_path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return E_FAIL;
  std::string folder(module_path, length);
  folder.erase(folder.find_last_of('/') + 1);
  CObjectBuilderParserHandler handler([](const std::string& name, const std::vector<CLSID>& ids) {
    g_engine->components.push_back({name, ids});
  });
  for (const std::string& name : KbaKeptFileNames(folder, "*.idc")) ParseTagFile((folder + name).c_str(), &handler);
  return S_OK;
}

}  // namespace

void KgiSetModuleHandle(HMODULE module) { g_description_module = module; }

HMODULE KgiGetModuleHandle() { return g_description_module; }

wchar_t* KbaMultiByteToWide(wchar_t* out, const char* text, int size, UINT code_page) {
  if (!out || !text) return nullptr;
  if (size > 0) out[0] = L'\0';
  return MultiByteToWideChar(code_page, 0, text, -1, out, size) ? out : nullptr;
}

HRESULT KgiInitialize() {
  if (++g_start_count > 1) return S_FALSE;
  if (g_engine) return S_OK;
  try {
    g_engine = std::make_unique<Engine>();
    return ReadDescriptions();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The libraries still loaded at the last stop stay loaded for the rest of the process.
HRESULT KgiUninitialize() {
  if (g_start_count == 0) return E_UNEXPECTED;
  if (--g_start_count > 0) return S_FALSE;
  std::lock_guard guard(EngineLock());
  if (!g_engine) return S_OK;
  FreeUnusedLibraries();
  g_engine.reset();
  return S_OK;
}

void KgiRegisterClass(REFCLSID clsid, KgiCreateProc create) {
  std::lock_guard guard(EngineLock());
  std::erase_if(g_registered, [&](const auto& entry) { return IsEqualCLSID(entry.first, clsid); });
  if (create) g_registered.emplace_back(clsid, create);
}

HRESULT KgiCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  std::lock_guard guard(EngineLock());
  if (const KgiCreateProc create = FindRegistered(clsid)) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return CreateRegistered(create, outer, iid, out);
  }
  if ((context & CLSCTX_INPROC_SERVER) && !outer && out) {
    *out = nullptr;
    try {
      if (SUCCEEDED(CreateDescribed(clsid, iid, out))) return S_OK;
    } catch (const std::bad_alloc&) {
    }
  }
  return CoCreateInstance(clsid, outer, context, iid, out);
}

HRESULT KgiGetClassFactory(REFCLSID clsid, DWORD context, REFIID iid, void** out) {
  std::lock_guard guard(EngineLock());
  if ((context & CLSCTX_INPROC_SERVER) && out) {
    *out = nullptr;
    try {
      if (SUCCEEDED(FactoryOfDescribed(clsid, iid, out))) return S_OK;
    } catch (const std::bad_alloc&) {
    }
  }
  return CoGetClassObject(clsid, context, nullptr, iid, out);
}

void KgiFreeUnusedLibraries() {
  std::lock_guard guard(EngineLock());
  FreeUnusedLibraries();
}

HRESULT KgiDllCanUnloadNow() {
  std::lock_guard guard(EngineLock());
  if (g_engine && g_engine->server_locks != 0) return S_FALSE;
  FreeUnusedLibraries();
  return !g_engine || g_engine->loaded.empty() ? S_OK : S_FALSE;
}

HRESULT KgiLockThisServer(BOOL lock) {
  std::lock_guard guard(EngineLock());
  if (g_engine) g_engine->server_locks += lock ? 1 : -1;
  return S_OK;
}

BOOL KgiGetInterface(KgiInterface* table) {
  if (!table || table->size != sizeof(KgiInterface) || table->reserved != 0) return FALSE;
  table->get_interface = KgiGetInterface;
  table->initialize = KgiInitialize;
  table->uninitialize = KgiUninitialize;
  table->create_instance = KgiCreateInstance;
  table->get_class_factory = KgiGetClassFactory;
  table->free_unused_libraries = KgiFreeUnusedLibraries;
  table->dll_can_unload_now = KgiDllCanUnloadNow;
  table->lock_this_server = KgiLockThisServer;
  return TRUE;
}
