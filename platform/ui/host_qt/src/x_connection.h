// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own connection to the X server, which the host's direct requests go through.
#pragma once

#include <xcb/xcb.h>

#include <QGuiApplication>

namespace kp::ui::qt_host {

// Null without an application or on another platform than X.
inline xcb_connection_t* QtXcbConnection() {
  const auto* const x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace kp::ui::qt_host
