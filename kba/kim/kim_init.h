// SPDX-License-Identifier: GPL-3.0-or-later
// Start and stop of the bitmap core, called by the support library's start and stop.
#pragma once

// Sets every option to its start value and builds the shared tables and locks; answers the
// result of selecting the full operating mode (1).
int KIMInit();
// Releases what the start made; no image operation may run after it.
void KIMDone();
