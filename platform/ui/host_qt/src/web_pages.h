// SPDX-License-Identifier: GPL-3.0-or-later
// Web pages of the desktop host: pages of the web engine's library, in native child windows
// over the window layer's child windows.
#pragma once

namespace kp::ui::qt_host {

class DesktopHost;

// Before the application object exists: asks for shared OpenGL contexts when the program shows
// pages. The engine itself is loaded with the first page.
void PrepareWebEngine();
void InstallDesktopWebPages(DesktopHost& host);
void RemoveDesktopWebPages();

}  // namespace kp::ui::qt_host
