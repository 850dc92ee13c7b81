// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping a thread's windows alive while it waits for something else.
#pragma once

// Reads, translates and dispatches every message the calling thread has queued (a WM_QUIT is
// put back for the loop that owns the thread).
void PumpMessages();
