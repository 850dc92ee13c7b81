// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's own cross-thread call service, separate from the support library's: its
// develop slot workers and its background conversion are driven through it. Its operations
// and their answers are those of kba/thread_calls.h (Kba::CallService); reaching them through
// this object keeps the converter from ever standing in for the library's functions.
#pragma once

#include "kba/call_service.h"

namespace kdrk {

// The one service object of the process.
Kba::CallService& Calls();

// Reference-counted start on the user-interface thread, which becomes the service's main
// thread: its message loops run the calls queued for it. False when the service cannot start.
bool StartCalls();
void StopCalls();

}  // namespace kdrk
