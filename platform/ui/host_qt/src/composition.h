// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a compositing manager runs on the X display the host uses.
#pragma once

namespace kp::ui::qt_host {

// True when some client owns the _NET_WM_CM_S<n> selection of the default screen, as a
// compositing manager does while it runs; false elsewhere (another platform, no display).
bool DesktopComposes();

}  // namespace kp::ui::qt_host
