// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/language_cursor.h"

#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/ui/cursor.h"

// Looks for the cursor in the language resource module and, when the module or the cursor cannot
// be loaded, returns the system cursor named by `fallback`.
HCURSOR LoadLanguageCursor(UINT id, LPCWSTR fallback) {
  HMODULE module = nullptr;
  HCURSOR cursor = nullptr;
  if (LoadLanguageResourceDll("KLURes", &module) == S_OK && module) {
    cursor = LoadCursorW(module, MAKEINTRESOURCEW(id));
    FreeLanguageResourceDll(module);
  }
  return cursor ? cursor : LoadCursorW(nullptr, fallback);
}
