// SPDX-License-Identifier: GPL-3.0-or-later
// The component engine: components described in files beside the library, created by class id.
#pragma once

#include "platform/com/hresult.h"
#include "platform/win/types.h"

// The module whose folder holds the component descriptions.
void KgiSetModuleHandle(HMODULE module);
HMODULE KgiGetModuleHandle();

extern "C" HRESULT KgiInitialize();
extern "C" HRESULT KgiUninitialize();
