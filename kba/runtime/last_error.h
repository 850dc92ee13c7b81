// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's per-thread error code: 0 for none, negative codes for failures.
#pragma once

#include <cstdint>

// Allocates and frees the thread-local slot; the library's start and stop call them.
void KbaErrorInit();
void KbaErrorDone();

// Stores the calling thread's code; false while no slot exists.
bool KbaSetLastError(int32_t code);
// The calling thread's code; 0 when none was set or no slot exists.
int32_t KbaGetLastError();
