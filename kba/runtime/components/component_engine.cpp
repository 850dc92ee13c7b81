// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/components/component_engine.h"

namespace {
HMODULE g_description_module = nullptr;
}

void KgiSetModuleHandle(HMODULE module) { g_description_module = module; }

HMODULE KgiGetModuleHandle() { return g_description_module; }

// No component descriptions are read yet: starting and stopping have nothing to do.
HRESULT KgiInitialize() { return S_OK; }

HRESULT KgiUninitialize() { return S_OK; }
