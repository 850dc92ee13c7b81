// SPDX-License-Identifier: GPL-3.0-or-later
// Drags on the desktop: the process's drags run as desktop drags (other programs get the
// data in their MIME types, the drag image follows the pointer), and drags over the
// process's windows, its own or another program's, reach the windows' drop targets.
#pragma once

#include <Qt>

#include "platform/win/types.h"

class QDropEvent;
class QEvent;
class QWindow;

namespace kp::ui::qt_host {

// Runs the process's drags on the desktop; call on Qt's thread with the application made.
void InstallDesktopDrag();
void RemoveDesktopDrag();

// A drag event of one of the host's windows (enter, move, leave, drop) handed to the drop
// targets; true when the event was one of those.
bool HandleDragEvent(QWindow* window, QEvent* event);

}  // namespace kp::ui::qt_host
