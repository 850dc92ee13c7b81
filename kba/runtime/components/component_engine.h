// SPDX-License-Identifier: GPL-3.0-or-later
// The component engine's calls inside the support library.
#pragma once

#include "kba/components.h"
#include "platform/win/types.h"

// The module whose folder holds the component descriptions.
void KgiSetModuleHandle(HMODULE module);
HMODULE KgiGetModuleHandle();

// Makes a new object of an in-process class with one reference, or null.
using KgiCreateProc = IUnknown* (*)();
// Registers (or with a null function withdraws) a class made inside this process, which
// creation finds before the descriptions; such classes refuse aggregation.
void KgiRegisterClass(REFCLSID clsid, KgiCreateProc create);

// Converts a zero-terminated narrow text with a code page into the buffer (its size in wide
// characters): the buffer, or null when either pointer is null or the conversion fails.
wchar_t* KbaMultiByteToWide(wchar_t* out, const char* text, int size, UINT code_page);
