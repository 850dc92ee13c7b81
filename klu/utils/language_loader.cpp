// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/language_loader.h"

#include "kba/resource_modules.h"

HRESULT LoadLanguageResourceDll(const char* name, HMODULE* module) { return resLoadModule(name, module); }

int FreeLanguageResourceDll(HMODULE module) { return resFreeModule(module); }

int GetLanguageFromRegistry(char* out, int size) { return resGetLanguage(out, size); }

HRESULT RunLanguageSetup(BOOL silent) { return resRunLanguageSetup(silent); }
