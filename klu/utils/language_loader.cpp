// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/language_loader.h"

#include "kba/resource_modules.h"
#include "platform/com/hresult.h"
#include "platform/ui/menu.h"
#include "platform/win/resource.h"

HRESULT LoadLanguageResourceDll(const char* name, HMODULE* module) { return resLoadModule(name, module); }

int SetResourceBaseModule(HMODULE module) { return resInitFromModule(module); }

int FreeLanguageResourceDll(HMODULE module) { return resFreeModule(module); }

int GetLanguageFromRegistry(char* out, int size) { return resGetLanguage(out, size); }

HRESULT RunLanguageSetup(BOOL silent) { return resRunLanguageSetup(silent); }

HMENU LoadLanguagePopupMenu(UINT id) {
  HMODULE module = nullptr;
  if (LoadLanguageResourceDll("KLURes", &module) != S_OK || !module) return nullptr;
  const HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(id));
  // The loaded menu is a separate object that outlives the module, so the module can be freed at
  // once on both the success and the failure path.
  FreeLanguageResourceDll(module);
  if (!bar) return nullptr;
  const HMENU popup = GetSubMenu(bar, 0);
  // Destroying a menu also destroys its submenus. RemoveMenu detaches the pop-up without
  // destroying it, so this must come before DestroyMenu.
  if (popup) RemoveMenu(bar, 0, MF_BYPOSITION);
  DestroyMenu(bar);
  return popup;
}
