// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/services/xps_printing.h"

// Loading clears the caller's record, when one is given, and answers FALSE, so the availability
// check is always false and printing returns before any work, whatever arguments it gets.
BOOL LoadXpsPrintApi(SXpsPrintApi* api) {
  if (api) *api = SXpsPrintApi{};
  return FALSE;
}

void FreeXpsPrintApi(SXpsPrintApi* api) {
  if (api) *api = SXpsPrintApi{};
}

bool XpsPrintAvailable() {
  SXpsPrintApi api;
  const bool loaded = LoadXpsPrintApi(&api);
  FreeXpsPrintApi(&api);
  return loaded;
}

void PrintImageXps(HWND, HMODULE, const DEVMODEW* devMode, const RECT*, HIMAGE image, const RECT*, const wchar_t*,
                   const RECT*, const LOGFONTW*, BOOL, int) {
  if (!image || !devMode) return;
  SXpsPrintApi api;
  if (!LoadXpsPrintApi(&api)) return;
  FreeXpsPrintApi(&api);
}
