// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/com.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// What this thread has asked of CoInitializeEx and not yet balanced.
struct ThreadInitialization {
  // Successful calls not yet balanced; `model` has a meaning just while this is above zero.
  int count = 0;
  DWORD model = COINIT_MULTITHREADED;
};

thread_local ThreadInitialization t_initialization;

// Keeps the one bit that decides the model, so calls that differ in other flags still agree.
constexpr DWORD ConcurrencyModel(DWORD flags) { return flags & COINIT_APARTMENTTHREADED; }

HRESULT AnswerClassNotRegistered(LPVOID* object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  *object = nullptr;
  return REGDB_E_CLASSNOTREG;
}

struct RegisteredClass {
  CLSID clsid;
  IUnknown* object;
  DWORD cookie;
};

// Guards both the list and the cookie counter below.
std::mutex g_classesLock;
std::vector<RegisteredClass> g_classes;
DWORD g_lastCookie = 0;

// The latest class object registered for the class, with a reference of the caller's; null
// when there is none.
IUnknown* RegisteredClassObject(REFCLSID clsid) {
  // AddRef runs under the lock: otherwise a revoke on another thread could drop the last reference
  // between the search and the AddRef.
  std::lock_guard<std::mutex> hold(g_classesLock);
  // Searching from the back lets a later registration hide an earlier one of the same class; once
  // it is revoked, the earlier one answers again.
  const auto found = std::find_if(g_classes.rbegin(), g_classes.rend(),
                                  [&](const RegisteredClass& entry) { return entry.clsid == clsid; });
  if (found == g_classes.rend()) return nullptr;
  found->object->AddRef();
  return found->object;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID /*reserved*/, DWORD flags) {
  ThreadInitialization& state = t_initialization;
  const DWORD model = ConcurrencyModel(flags);
  // With no open call the thread may pick either model, whatever it used before.
  if (state.count == 0) {
    state = {1, model};
    return S_OK;
  }
  // A refused call is not counted and so must not be balanced. Two apartment calls answer S_OK and
  // S_FALSE and leave a count of 2; a multithreaded call then fails and the count stays 2.
  if (state.model != model) {
    return RPC_E_CHANGED_MODE;
  }
  ++state.count;
  return S_FALSE;
}

void CoUninitialize() {
  ThreadInitialization& state = t_initialization;
  // A surplus call is ignored, which keeps the count from going below zero.
  if (state.count > 0) {
    --state.count;
  }
}

HRESULT OleInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void OleUninitialize() { CoUninitialize(); }

HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD /*context*/, DWORD /*flags*/, DWORD* cookie) {
  if (object == nullptr || cookie == nullptr) {
    return E_INVALIDARG;
  }
  // The list owns this reference until CoRevokeClassObject takes the entry out.
  object->AddRef();
  std::lock_guard<std::mutex> hold(g_classesLock);
  *cookie = ++g_lastCookie;
  g_classes.push_back({clsid, object, *cookie});
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* object = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_classesLock);
    const auto found = std::find_if(g_classes.begin(), g_classes.end(),
                                    [&](const RegisteredClass& entry) { return entry.cookie == cookie; });
    if (found == g_classes.end()) {
      return CO_E_OBJNOTREG;
    }
    object = found->object;
    g_classes.erase(found);
  }
  // Released after the lock is gone: the last Release may run the object's own teardown, and a
  // call from there back into these functions would deadlock on the non-recursive mutex.
  object->Release();
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD /*context*/, LPVOID /*server_info*/, REFIID iid, LPVOID* object) {
  IUnknown* registered = RegisteredClassObject(clsid);
  // A null `object` ends in E_POINTER even for a registered class, and the reference taken by the
  // lookup is given back first.
  if (registered == nullptr || object == nullptr) {
    if (registered != nullptr) registered->Release();
    return AnswerClassNotRegistered(object);
  }
  const HRESULT answer = registered->QueryInterface(iid, object);
  registered->Release();
  return answer;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  IClassFactory* factory = nullptr;
  const HRESULT found =
      CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory));
  // Whatever kept the factory away, the caller sees REGDB_E_CLASSNOTREG, or E_POINTER without an
  // out parameter.
  if (FAILED(found)) {
    return object == nullptr ? E_POINTER : AnswerClassNotRegistered(object);
  }
  if (object == nullptr) {
    factory->Release();
    return E_POINTER;
  }
  *object = nullptr;
  // Aggregation is turned down here, so a factory is never handed an outer object.
  const HRESULT made = outer != nullptr ? CLASS_E_NOAGGREGATION : factory->CreateInstance(nullptr, iid, object);
  factory->Release();
  return made;
}

// The OLE creation and loading calls share one answer: `*object` becomes null and the class counts
// as not registered, or E_POINTER for a null `object`.
HRESULT OleCreate(REFCLSID, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, LPVOID* object) {
  return AnswerClassNotRegistered(object);
}

HRESULT OleCreateFromFile(REFCLSID, LPCOLESTR, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, LPVOID* object) {
  return AnswerClassNotRegistered(object);
}

HRESULT OleCreateFromData(IDataObject*, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, LPVOID* object) {
  return AnswerClassNotRegistered(object);
}

HRESULT OleLoad(IStorage*, REFIID, IOleClientSite*, LPVOID* object) { return AnswerClassNotRegistered(object); }

HRESULT OleQueryCreateFromData(IDataObject*) { return S_FALSE; }
