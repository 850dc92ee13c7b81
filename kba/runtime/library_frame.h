// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the support library: its resource module and its module lock count.
#pragma once

#include "kba/runtime.h"

// The library's resource module; null before the first start.
HMODULE KbaGetResourceModule();

// Raises (true) or lowers (false) the module lock count that DllCanUnloadNow tests.
void KbaLockModule(bool lock);
