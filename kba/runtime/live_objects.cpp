// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/live_objects.h"

#include <atomic>

#include "kba/runtime.h"

namespace {

std::atomic<long> g_live_objects{0};

}  // namespace

// The atomic += is one indivisible step, so concurrent changes are not lost.
void KbaLiveObjectCountAdd(long change) { g_live_objects += change; }

long KbaLiveObjectCount() { return g_live_objects.load(); }
