// SPDX-License-Identifier: GPL-3.0-or-later
// The language resource modules that the support library exports: the module of the chosen
// user-interface language, found beside the support library (the program's folder).
// Narrow texts are UTF-8. Failing to get any module ends the process after an error box.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// Keeps the module whose folder is the base folder of every lookup (null: the program); 0.
KBA_API int resInitFromModule(HMODULE module);
// Finds and loads the module "<name>.<language>" (or "<name>.res" without a guide file).
KBA_API HRESULT resLoadModule(const char* name, HMODULE* out);
KBA_API int resFreeModule(HMODULE module);
// 0 when a language was read, 1 when none is set, or the failure of reading the guide file.
KBA_API int resGetLanguage(char* buffer, int size);
// Runs the language selector beside the library and waits for it: S_OK, or E_FAIL when it
// cannot be started.
KBA_API HRESULT resRunLanguageSetup(int silent);
