// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop extension library that the first-run set-up and the file-types pages register,
// unregister and ask about. The desktops of this platform load no such library from the
// program's folder: nothing is registered, and no operation reports success, so the callers
// show their error message instead of a success that did not happen.
#pragma once

bool RegisterShellHook();
bool UnregisterShellHook();
bool IsShellHookRegistered();
