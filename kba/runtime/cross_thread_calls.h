// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the cross-thread call service that stay inside the support library.
#pragma once

#include "kba/call_service.h"
#include "platform/win/types.h"

// The thread message that wakes the main thread for its queued calls (both parameters 0).
using Kba::kTcWakeUpMessage;

// 1 when a call for the calling thread is queued or arrives within `milliseconds`; runs
// nothing. 0 for a thread that is not attached.
int tcWaitForCall(DWORD milliseconds);
