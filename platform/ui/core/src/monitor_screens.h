// SPDX-License-Identifier: GPL-3.0-or-later
// The screens that monitors and screen metrics describe, as the host reports them.
#pragma once

#include <vector>

#include "platform/ui/window_host.h"
#include "platform/win/types.h"

namespace kp::ui {

// The host's screens with the primary one first; never empty.
std::vector<HostScreen> CurrentScreens();

// The smallest rectangle holding every screen.
RECT VirtualScreen(const std::vector<HostScreen>& screens);

}  // namespace kp::ui
