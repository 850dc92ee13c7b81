// SPDX-License-Identifier: GPL-3.0-or-later
// The component engine: components described in files beside the library, created by class id.
//
// So far it creates the classes registered in-process (KgiRegisterClass) and otherwise asks
// COM; the descriptions are not read yet.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// The module whose folder holds the component descriptions.
void KgiSetModuleHandle(HMODULE module);
HMODULE KgiGetModuleHandle();

extern "C" HRESULT KgiInitialize();
extern "C" HRESULT KgiUninitialize();

// Makes a new object of an in-process class with one reference, or null.
using KgiCreateProc = IUnknown* (*)();
// Registers (or with a null function withdraws) an in-process class.
void KgiRegisterClass(REFCLSID clsid, KgiCreateProc create);

// Creates a component: an in-process class registered here first, otherwise CoCreateInstance;
// the result is returned unchanged. E_POINTER for a null `out`; aggregation is refused
// (CLASS_E_NOAGGREGATION) for in-process classes.
extern "C" HRESULT KgiCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
