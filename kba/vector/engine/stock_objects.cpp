// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/engine/stock_objects.h"

#include <forward_list>
#include <mutex>
#include <new>

#include "kba/components.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"

namespace {

struct StockEntry {
  CLSID clsid;
  IUnknown* object;  // one reference of the cache's
};

std::mutex g_lock;
// The cached objects, newest first. Built on first use, so that loading the library builds
// nothing, and never destroyed: its destructor would free only the list's nodes.
std::forward_list<StockEntry>& Cache() {
  static auto* const cache = new std::forward_list<StockEntry>;
  return *cache;
}

// The cached object queried for the interface; false when the class is not cached.
bool FindCached(REFCLSID clsid, REFIID iid, IUnknown** found) {
  const std::lock_guard hold(g_lock);
  for (const StockEntry& entry : Cache()) {
    if (!IsEqualCLSID(entry.clsid, clsid)) continue;
    void* object = nullptr;
    *found = SUCCEEDED(entry.object->QueryInterface(iid, &object)) ? static_cast<IUnknown*>(object) : nullptr;
    return true;
  }
  return false;
}

}  // namespace

IUnknown* KvdGetStockClassObject(REFCLSID clsid, REFIID iid, int create) {
  IUnknown* found = nullptr;
  if (FindCached(clsid, iid, &found)) return found;
  if (!create) return nullptr;
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &made)) || !made) return nullptr;
  IUnknown* object = static_cast<IUnknown*>(made);
  try {
    const std::lock_guard hold(g_lock);
    Cache().push_front(StockEntry{clsid, object});
  } catch (const std::bad_alloc&) {
    object->Release();
    return nullptr;
  }
  object->AddRef();
  return object;
}

HRESULT KvdGetStockClassObjectQuery(REFCLSID clsid, REFIID iid, IUnknown** object, int create) {
  if (!object) return E_INVALIDARG;
  *object = KvdGetStockClassObject(clsid, iid, create);
  return *object ? S_OK : E_FAIL;
}

void KvdFreeStockObjects() {
  std::forward_list<StockEntry> cache;
  {
    const std::lock_guard hold(g_lock);
    cache.swap(Cache());
  }
  // Released outside the lock: an object's end may ask for another stock object.
  for (const StockEntry& entry : cache) entry.object->Release();
}
