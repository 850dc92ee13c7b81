// SPDX-License-Identifier: GPL-3.0-or-later
// Native child windows: desktop windows of the host (an OpenGL surface, a web page, another
// program's window) that stand over a child window's client area in its top-level window.
// The host keeps each at its window's place: moved, sized, shown and hidden with it, clipped
// by the client areas of its parents, and blind to input while the window is disabled.
#pragma once

#include <QRect>
#include <QWindow>
#include <functional>

#include "platform/win/types.h"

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

// How the keyboard focus passes through a native child of ours with an order of its own (a web
// page's links and fields): the host brings the focus in, the child says when Tab or Shift+Tab
// passes its last or first item.
class NativeFocus {
 public:
  enum class Entry { kKept, kFirst, kLast };
  virtual ~NativeFocus() = default;
  // The desktop's focus comes into the child: to its first item (Tab), its last (Shift+Tab), or
  // to where it was.
  virtual void Enter(Entry entry) = 0;
  // Set by the host; the child calls it, from its event handlers, as the focus leaves it
  // forwards or backwards.
  std::function<void(bool backward)> leaves;
};

// The placement the window asks for now, read from the window layer on any thread.
ChildPlacement PlacementOf(HWND hwnd);

// Gives the native child its placement (host's thread). A child that never takes input lets
// it through to the top-level window, which hands it to the window layer. A child cut away by
// its parents is hidden, unless it draws out of sight and overlaps its top-level window: it then
// stays shown, masked down to one pixel there and blind to input, so that the display shows it
// and it goes on drawing.
void ApplyPlacement(QWindow& window, const ChildPlacement& placement, bool takes_input,
                    bool draws_out_of_sight = false);

// Makes `window` a native child over the window's client area (host's thread): it becomes a
// child of the top-level window's desktop window and is placed at once. False when the
// top-level window has no desktop window (the caller keeps its window). A child that takes input
// takes the desktop's focus whenever the window has the keyboard focus, and the window takes
// the keyboard focus whenever the child gets the desktop's; `focus` (optional, outliving the
// attachment) passes it through the child's own order.
bool AttachNativeChild(DesktopHost& host, HWND hwnd, QWindow& window, bool takes_input, NativeFocus* focus = nullptr,
                       bool draws_out_of_sight = false);

// The same for another program's desktop window (`window` made by QWindow::fromWinId, owned by
// the caller): it takes input, and the host hands it back to the desktop's root window, hidden,
// when it leaves (detached, its window destroyed, or its top-level window going), so that the
// end of our windows never destroys it.
bool AttachForeignChild(DesktopHost& host, HWND hwnd, QWindow& window);
// Whether the desktop window `id` stands as a native child now.
bool IsNativeChild(WId id);
// The top-level window's desktop window goes: its foreign children are handed back first.
void ReleaseNativeChildrenOf(const QWindow& top);

// The window a native child that takes input stands for; null for any other desktop window.
HWND NativeChildWindow(const QWindow* window);
// The window another program's desktop window `id` stands for; null when it is no native child.
HWND ForeignChildWindow(WId id);
// The native child that takes input over the window; null for none.
QWindow* NativeChildOver(HWND hwnd);
// The window layer's keyboard focus moved to `focus` (host's thread): a native child over it
// takes the desktop's focus, entering its order as the keys that moved the focus say; a native
// child that has it gives it back to its top-level window when the focus went elsewhere in it.
void FollowKeyboardFocus(HWND focus);

// The host follows the attached children on each wait for work; a child that is destroyed
// leaves by itself (a foreign one is handed back). Detach before the window goes when the child outlives it.
void DetachNativeChild(QWindow& window);
void FollowNativeChildren();

// Keeps every library loaded now for the rest of the process. The OpenGL driver that a child's
// first context loads would otherwise be unloaded when the display closes at exit, and what it
// set up once per process would then count as lost memory in leak checks.
void KeepLoadedLibraries();

}  // namespace kp::ui::qt_host
