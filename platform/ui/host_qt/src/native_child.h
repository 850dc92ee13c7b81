// SPDX-License-Identifier: GPL-3.0-or-later
// Native child windows: desktop windows of the host (an OpenGL surface, a web page, another
// program's window) that stand over a child window's client area in its top-level window.
// The host keeps each at its window's place: moved, sized, shown and hidden with it, clipped
// by the client areas of its parents, and blind to input while the window is disabled.
#pragma once

#include <QRect>

#include "platform/win/types.h"

class QWindow;

namespace kp::ui::qt_host {

class DesktopHost;

// Where a native child stands: its window's client area in the top-level window, the part of
// it that its parents' client areas leave visible (in its own coordinates), whether shown and
// whether it takes input.
struct ChildPlacement {
  QRect place;
  QRect visible;
  bool shown = false;
  bool enabled = true;
  bool operator==(const ChildPlacement&) const = default;
};

// The placement the window asks for now, read from the window layer on any thread.
ChildPlacement PlacementOf(HWND hwnd);

// Gives the native child its placement (host's thread). A child that never takes input lets
// it through to the top-level window, which hands it to the window layer.
void ApplyPlacement(QWindow& window, const ChildPlacement& placement, bool takes_input);

// Makes `window` a native child over the window's client area (host's thread): it becomes a
// child of the top-level window's desktop window and is placed at once. False when the
// top-level window has no desktop window (the caller keeps its window).
bool AttachNativeChild(DesktopHost& host, HWND hwnd, QWindow& window, bool takes_input);

// The host follows the attached children on each wait for work; a child that is destroyed
// leaves by itself. Detach before the window goes when the child outlives it.
void DetachNativeChild(QWindow& window);
void FollowNativeChildren();

// Keeps every library loaded now for the rest of the process. The OpenGL driver that a child's
// first context loads would otherwise be unloaded when the display closes at exit, and what it
// set up once per process would then count as lost memory in leak checks.
void KeepLoadedLibraries();

}  // namespace kp::ui::qt_host
