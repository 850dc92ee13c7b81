// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the process when its X display goes away under it.
#pragma once

namespace kp::ui::qt_host {

// Watches the application's display connection from the moment the application object stands:
// when the connection breaks, the desktop layer reports it and would end the process from
// inside the message loop, with the program's objects still alive. The watch ends the process
// itself there instead, after the program's last words (see SetDisplayLostHandler). Call it
// once, on the host's thread, after the application object is made.
void WatchDisplayLoss();

}  // namespace kp::ui::qt_host
