// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL surfaces of the desktop host behind the window layer's pixel formats and rendering
// contexts: each context draws on a native child window over its window's client area,
// through a compatibility-profile context (fixed-function drawing with glDrawPixels works).
#pragma once

namespace kp::ui::qt_host {

class DesktopHost;

// Connects the window layer's OpenGL calls to the desktop (Qt's thread, the host made);
// removing it again leaves the layer without OpenGL.
void InstallDesktopOpenGL(DesktopHost& host);
void RemoveDesktopOpenGL();

}  // namespace kp::ui::qt_host
