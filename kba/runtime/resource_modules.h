// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and loading the resource module of the chosen user-interface language.
// Narrow texts are UTF-8. Failing to get any module ends the process after an error box.
#pragma once

#include "kba/resource_modules.h"
#include "platform/win/types.h"

HRESULT resGetBasePath(char* buffer, int size);
HRESULT resFindGuideFile(char* buffer, int with_extension);  // buffer of MAX_PATH bytes
HRESULT resReadGuideFile(char* buffer, int size);
HRESULT resGetLanguageModulePath(const char* name, char* out, int size);
void resReportError(int kind, int end_process, const char* argument);
// The module as resLoadModule finds it, for library functions that can do without it: E_FAIL
// and no handle when it is missing or does not load, without an error box, without running the
// language setup and without ending the process.
HRESULT resFindModule(const char* name, HMODULE* out);

// Converts wide text into the buffer; null when a pointer is null or the text does not fit.
char* KbaWideToMultiByte(char* buffer, const wchar_t* text, int size, UINT code_page);
