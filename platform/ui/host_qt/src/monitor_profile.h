// SPDX-License-Identifier: GPL-3.0-or-later
// The colour profile of the monitor that shows a device context, as the desktop publishes it
// on the root window: monitor n above the first as _ICC_PROFILE_n, the first monitor and the
// desktop as a whole as _ICC_PROFILE. The bytes are copied into the user's cache folder so
// that they can be named by a path.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace kp::ui::qt_host {

// The cached copy of the profile of the monitor that shows most of the context's window
// ($XDG_CACHE_HOME/kelvo/monitor-n.icc for _ICC_PROFILE_n), else of the desktop's profile
// ($XDG_CACHE_HOME/kelvo/monitor.icc); empty when the root window carries neither or the copy
// cannot be written.
std::wstring MonitorProfilePath(HDC dc);

}  // namespace kp::ui::qt_host
