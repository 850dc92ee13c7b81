// SPDX-License-Identifier: GPL-3.0-or-later
// The vector engine's process-wide state record.
#pragma once

#include <cstdint>

struct KvdGlobalState {
  int32_t start_count;  // raised by each start of the vector engine
};

extern KvdGlobalState g_kvd_global_state;

// Sets the record to zeros, so the engine's own reference-counted start finds its count at 0.
void KvdClearGlobalState();
