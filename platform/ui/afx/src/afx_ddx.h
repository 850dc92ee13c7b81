// SPDX-License-Identifier: GPL-3.0-or-later
// What dialog data exchange shares with the dialog class.
#pragma once

#include "platform/win/types.h"

namespace kp::afx {

// True while UpdateData runs for the window on the calling thread: the notifications its
// controls send about the values UpdateData itself puts in are not news to the window.
bool NotificationsLockedOut(HWND window);

}  // namespace kp::afx
