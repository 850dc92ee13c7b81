// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's string class reads its texts from the pack itself, or from the program when the
// pack is not loaded under its own name. The pack carries no string table: every id gives an
// empty string.
#include "kba/kstring.h"

#include "platform/win/module.h"

HMODULE KStringTextModule() {
  const HMODULE pack = GetModuleHandleW(L"VEXPORT.dll");
  return pack ? pack : GetModuleHandleW(nullptr);
}
