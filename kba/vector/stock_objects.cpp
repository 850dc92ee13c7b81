// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/stock_objects.h"

#include "kba/vector/font_manager.h"

// Serves a single class, the font manager, by querying it for the requested interface; any other
// class id yields null.
IUnknown* KvdGetStockClassObject(REFCLSID clsid, REFIID iid, int) {
  if (!IsEqualCLSID(clsid, CLSID_OrvFontManager)) return nullptr;
  IOrvFontManager* manager = KvdFontManager();
  void* object = nullptr;
  manager->QueryInterface(iid, &object);
  // The query took its own reference for the caller, so this one is dropped.
  manager->Release();
  return static_cast<IUnknown*>(object);
}
