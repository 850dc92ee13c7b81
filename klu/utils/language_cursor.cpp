// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/language_cursor.h"

#include <map>
#include <mutex>

#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/ui/cursor.h"

namespace {

// The module's cursor of the id, or null when the module or the cursor is missing.
HCURSOR LoadFromLanguageModule(UINT id) {
  HMODULE module = nullptr;
  if (LoadLanguageResourceDll("KLURes", &module) != S_OK || !module) return nullptr;
  const HCURSOR cursor = LoadCursorW(module, MAKEINTRESOURCEW(id));
  FreeLanguageResourceDll(module);
  return cursor;
}

}  // namespace

HCURSOR LoadLanguageCursor(UINT id, LPCWSTR fallback) {
  // Loaded once and shared, as system cursors are: callers set them on every pointer move and
  // never destroy them, so a fresh copy each time would pile up.
  static std::mutex lock;
  static std::map<UINT, HCURSOR> loaded;
  std::lock_guard<std::mutex> guard(lock);
  auto found = loaded.find(id);
  if (found == loaded.end()) found = loaded.emplace(id, LoadFromLanguageModule(id)).first;
  return found->second ? found->second : LoadCursorW(nullptr, fallback);
}
