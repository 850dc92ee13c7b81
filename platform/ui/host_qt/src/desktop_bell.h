// SPDX-License-Identifier: GPL-3.0-or-later
// The X display's bell.
#pragma once

#include "platform/win/types.h"

namespace kp::ui::qt_host {

// Rings the display's bell at the pitch and for the duration given, leaving the bell
// settings of the user's keyboard as they were, and returns when the duration has passed;
// false without an X display or when the server refuses.
bool RingDesktopBell(DWORD frequency, DWORD duration);

}  // namespace kp::ui::qt_host
