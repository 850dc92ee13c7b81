// SPDX-License-Identifier: GPL-3.0-or-later
// A window's first frame put on the screen before Qt has heard that the desktop shows it.
#pragma once

#include <xcb/xcb.h>

#include <QRect>

#include "platform/ui/host_qt/src/early_putter.h"
#include "platform/ui/window_host.h"

namespace kp::ui::qt_host {

enum class EarlyFrame {
  kNotYetShown,  // the desktop does not show the window yet: ask again later
  kPut,          // the surface is on the screen
  kLeftToQt,     // a window this cannot draw into (not of 24 bits): Qt presents it when it can
};

// Puts the whole surface into the X window (through the putter) when the server shows the
// window, each pixel made opaque as the backing store's copy makes it.
EarlyFrame PutEarlyFrame(xcb_connection_t* connection, xcb_window_t window, const SurfaceView& surface,
                         EarlyPutter& putter);

}  // namespace kp::ui::qt_host
