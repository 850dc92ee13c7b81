// SPDX-License-Identifier: GPL-3.0-or-later
// The process's count of live engine objects (page documents), which keeps the library loaded.
#pragma once

// Raises (positive) or lowers the count atomically.
void KbaLiveObjectCountAdd(long change);
