// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/engine/engine_state.h"

KvdEngineState g_kvd_engine = {};

void KvdClearGlobalState() { g_kvd_engine = {}; }
