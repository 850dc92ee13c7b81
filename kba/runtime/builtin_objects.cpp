// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/builtin_objects.h"

// No built-in class is registered yet, so every identifier is unknown.
IUnknown* KbaCreateBuiltInObject(REFCLSID) { return nullptr; }
