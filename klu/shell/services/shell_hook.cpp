// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/services/shell_hook.h"

// Each operation just answers false and keeps no state behind it.
bool RegisterShellHook() { return false; }

bool UnregisterShellHook() { return false; }

bool IsShellHookRegistered() { return false; }
