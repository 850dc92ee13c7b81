// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/global_state.h"

// Keeps one shared record, zeroed at start and when cleared.
KvdGlobalState g_kvd_global_state = {};

void KvdClearGlobalState() { g_kvd_global_state = {}; }
