// SPDX-License-Identifier: GPL-3.0-or-later
// The hook chains as the message functions (and later the window functions) run them.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// Runs the calling thread's chain of hooks of `id_hook`: the first hook gets the call and
// passes on through CallNextHookEx. Returns the first hook's result, 0 when there is none.
LRESULT CallHookChain(int id_hook, int code, WPARAM wParam, LPARAM lParam);

// Drops the hooks that a thread installed or that watch it; runs when the thread ends.
void RemoveThreadHooks(DWORD thread_id);

}  // namespace kp::ui
