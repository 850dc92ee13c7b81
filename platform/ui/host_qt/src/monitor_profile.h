// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor's colour profile as the desktop publishes it: the _ICC_PROFILE property of the
// root window, copied into the user's cache folder so that it can be named by a path.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace kp::ui::qt_host {

// The cached copy of the desktop's monitor profile ($XDG_CACHE_HOME/kelvo/monitor.icc), or
// empty when the root window carries none or it cannot be written.
std::wstring MonitorProfilePath(HDC dc);

}  // namespace kp::ui::qt_host
