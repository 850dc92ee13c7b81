// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a compositing manager and a window manager run on the X display the host uses.
#pragma once

namespace kp::ui::qt_host {

// True when some client owns the _NET_WM_CM_S<n> selection of the default screen, as a
// compositing manager does while it runs; false elsewhere (another platform, no display).
bool DesktopComposes();

// True when some client owns the WM_S<n> selection of the default screen, as a window manager
// does while it manages the screen's windows; false elsewhere.
bool DesktopManagesWindows();

}  // namespace kp::ui::qt_host
