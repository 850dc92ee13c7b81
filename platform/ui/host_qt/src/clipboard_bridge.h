// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop clipboard behind the window layer's clipboard. What the process puts on its
// clipboard is published to the desktop's clipboard as MIME data, and what another program
// puts there is taken in when a thread next opens the clipboard, in the MIME types of
// mime_formats.h. Only the thread that installed the bridge (Qt's thread) reaches the desktop:
// other threads see and change the process's clipboard only.
#pragma once

namespace kp::ui::qt_host {

// Connects the window layer's clipboard to the desktop's; call on Qt's thread with the
// application made. Installing twice keeps the first bridge.
void InstallDesktopClipboard();
// Disconnects it again (Qt's thread). What the process still owns on the desktop's clipboard
// goes away with the process, as X11 keeps no copy.
void RemoveDesktopClipboard();

}  // namespace kp::ui::qt_host
