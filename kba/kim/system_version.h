// SPDX-License-Identifier: GPL-3.0-or-later
// The system flag that the vector text engine reads to choose its wide-text calls.
#pragma once

// Sets the system flag; run by the bitmap core's start.
void KimCheckSystemVersion();
// 1 when the system offers the full wide-text interface, else 0 (also before the start).
int KimGetSystemFlag();
