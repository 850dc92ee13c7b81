// SPDX-License-Identifier: GPL-3.0-or-later
// The main application's language resource module ("KLURes" with the chosen language as its
// extension, or "KLURes.res" in a single-language installation). Finding the language, running
// the language selector and the fallback search are the support library's own
// (kba/resource_modules.h): one implementation serves both. The modules lie in the program's
// folder, beside the support library.
#pragma once

#include "platform/win/types.h"

// Loads the module for the base name into module: S_OK, or never returns (an error box, then
// the process ends with -1).
HRESULT LoadLanguageResourceDll(const char* name, HMODULE* module);
// Makes the folder of the module the one the loader looks in (a library that brings its own
// resources points it at itself); 0.
int SetResourceBaseModule(HMODULE module);
// Frees a non-null module; 0.
int FreeLanguageResourceDll(HMODULE module);
// The first pop-up of the language module's menu of that id, taken out of its bar: the
// caller destroys it; null when the module or the menu has none.
HMENU LoadLanguagePopupMenu(UINT id);
// The stored language extension (without its dot) into size bytes, emptied first: FALSE when
// one was found, TRUE when none is stored, negative when the guide file is missing or its key
// is invalid.
int GetLanguageFromRegistry(char* out, int size);
// Runs the language selector (with silent, "/silent") and waits for it: S_OK or E_FAIL.
HRESULT RunLanguageSetup(BOOL silent);
