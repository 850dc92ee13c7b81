// SPDX-License-Identifier: GPL-3.0-or-later
// Rectangles and points between the window layer (RECT: right and bottom exclusive) and Qt
// (QRect: origin and size).
#pragma once

#include <QPoint>
#include <QRect>

#include "platform/win/types.h"

namespace kp::ui::qt_host {

inline RECT ToRect(const QRect& rect) {
  return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

inline QRect ToQRect(const RECT& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

inline POINT ToPoint(const QPoint& point) { return POINT{point.x(), point.y()}; }

}  // namespace kp::ui::qt_host
