// SPDX-License-Identifier: GPL-3.0-or-later
// Idle processing of the user-interface thread: the message callback that the bitmap core's
// long operations (and the dialogs library's filter) call for each message they pump, and the
// call-window hook that delivers media work while a modal dialog or menu waits for input.
#pragma once

#include "platform/ui/user.h"

// Delivers pending media work, then pre-translates the message as the framework does for the
// application's thread; nonzero when the message was consumed. Zero without an application.
int KluMessageCallback(MSG* msg);

// The hook of the calling thread; installing twice keeps the one hook.
void InstallIdleHook();
void RemoveIdleHook();
bool IsIdleHookInstalled();
