// SPDX-License-Identifier: GPL-3.0-or-later
// Web pages of the desktop host: pages of the web engine's library, in native child windows
// over the window layer's child windows.
#pragma once

namespace kp::ui::qt_host {

class DesktopHost;

void InstallDesktopWebPages(DesktopHost& host);
void RemoveDesktopWebPages();

}  // namespace kp::ui::qt_host
