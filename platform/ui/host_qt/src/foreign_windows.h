// SPDX-License-Identifier: GPL-3.0-or-later
// Other programs' desktop windows in native child windows over the window layer's child
// windows.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/foreign_window.h"

namespace kp::ui::qt_host {

class DesktopHost;

// Waits a short while until our hidden window `window_id` is unmapped and a child of the root
// window, as the window manager leaves it once it has let it go, so that another program may
// take it (host's thread).
void WaitUntilWithdrawn(uint32_t window_id);

// Embeds the X window `window_id` into `child` (host's thread); null with the last error set.
std::unique_ptr<ForeignWindow> EmbedDesktopForeignWindow(DesktopHost& host, HWND child, uint32_t window_id);

}  // namespace kp::ui::qt_host
