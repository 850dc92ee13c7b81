// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kstring.h"

#include "kba/vector/engine/engine.h"

// Hands out the instance KvdGetResourceInstExt returns, so both name one module.
HMODULE KStringTextModule() { return KvdGetResourceInstExt(); }
