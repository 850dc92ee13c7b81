// SPDX-License-Identifier: GPL-3.0-or-later
// A window's first frame put on the screen before Qt has heard that the desktop shows it.
#pragma once

#include <xcb/xcb.h>

#include <QRect>

#include "platform/ui/window_host.h"

namespace kp::ui::qt_host {

enum class EarlyFrame {
  kNotYetShown,  // the desktop does not show the window yet: ask again later
  kPut,          // the surface is on the screen
  kLeftToQt,     // a window this cannot draw into (not of 24 bits): Qt presents it when it can
};

// Puts the whole surface into the X window when the server shows the window, in requests the
// server takes, each pixel made opaque as the backing store's copy makes it.
EarlyFrame PutEarlyFrame(xcb_connection_t* connection, xcb_window_t window, const SurfaceView& surface);

// Puts `area` of the surface into the X window the same way, without asking whether the server
// shows it (what is drawn into a window it does not show is dropped, harmlessly); false when a
// row of the area does not fit a request.
bool PutFrameArea(xcb_connection_t* connection, xcb_window_t window, const SurfaceView& surface, const QRect& area);

}  // namespace kp::ui::qt_host
