// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/native_child.h"

#include <dlfcn.h>
#include <link.h>

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ui/host_qt/src/desktop_host.h"
#include "platform/ui/host_qt/src/foreign_focus.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt/src/geometry.h"
#include "platform/ui/user.h"

namespace kp::ui::qt_host {
namespace {

// The client area of a window in its top-level window's coordinates.
QRect ClientInTopLevel(HWND hwnd, HWND top) {
  RECT client{}, frame{};
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(top, &frame);
  OffsetRect(&client, -frame.left, -frame.top);
  return ToQRect(client);
}

// Whether the window and every parent up to its top-level window take input.
bool EnabledUpToTop(HWND hwnd) {
  for (HWND window = hwnd; window; window = GetAncestor(window, GA_PARENT)) {
    if (!IsWindowEnabled(window)) return false;
    if (window == GetAncestor(window, GA_ROOT)) break;
  }
  return true;
}

struct Attached {
  HWND hwnd;
  QPointer<QWindow> window;
  ChildPlacement placed;
  bool takes_input;
  NativeFocus* focus;
  bool foreign;  // another program's window, handed back when it leaves
  bool draws_out_of_sight;
};

std::vector<Attached> g_attached;  // the host's thread only

// The attached child over the window that takes input, null for none.
Attached* InputChild(HWND hwnd) {
  for (Attached& child : g_attached) {
    if (child.hwnd == hwnd && child.takes_input && child.window) return &child;
  }
  return nullptr;
}

// Where the keys that moved the focus enter a child's order: Tab at its first item, Shift+Tab
// at its last; any other move keeps the child's own.
NativeFocus::Entry EntryByKeys() {
  if (GetKeyState(VK_TAB) >= 0) return NativeFocus::Entry::kKept;
  return GetKeyState(VK_SHIFT) < 0 ? NativeFocus::Entry::kLast : NativeFocus::Entry::kFirst;
}

// The window whose tab order holds `hwnd`: its nearest parent that is no container of controls
// inside another window.
HWND TabOrderOwner(HWND hwnd) {
  HWND owner = GetAncestor(hwnd, GA_PARENT);
  while (owner && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) &&
         (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) {
    owner = GetAncestor(owner, GA_PARENT);
  }
  return owner;
}

// Tab passed the child's last item (Shift+Tab its first) while the window has the focus: the
// focus goes to the next control of the tab order, or into the child again from its other end
// when the child is all the order holds.
void PassFocusOn(HWND hwnd, bool backward) {
  Attached* const child = InputChild(hwnd);
  if (!child || GetFocus() != hwnd) return;
  const HWND owner = TabOrderOwner(hwnd);
  const HWND next = owner ? GetNextDlgTabItem(owner, hwnd, backward) : nullptr;
  if (!next || next == hwnd) {
    if (child->focus) child->focus->Enter(backward ? NativeFocus::Entry::kLast : NativeFocus::Entry::kFirst);
    return;
  }
  // A dialog moves its focus itself (its default button follows); any other window is told.
  SendMessageW(owner, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
  if (GetFocus() != next) SetFocus(next);
}

// Another program's window leaves our top-level window as it came: unshaped, taking input,
// hidden and a child of the root window again.
void GiveBack(QWindow& window) {
  UnwatchForeignWindow(static_cast<uint32_t>(window.winId()));
  window.setVisible(false);
  if (!window.mask().isEmpty()) window.setMask(QRegion());
  if (window.flags().testFlag(Qt::WindowTransparentForInput)) window.setFlag(Qt::WindowTransparentForInput, false);
  window.setParent(nullptr);
}

// The child leaves the host's care; true to forget it.
bool Leave(const Attached& child) {
  // A window that is gone took its page, and the page its order of focus.
  if (child.focus && child.window) child.focus->leaves = nullptr;
  if (child.foreign && child.window) GiveBack(*child.window);
  return true;
}

bool Attach(DesktopHost& host, HWND hwnd, QWindow& window, bool takes_input, NativeFocus* focus, bool foreign,
            bool draws_out_of_sight) {
  QWindow* const parent = host.DesktopWindow(GetAncestor(hwnd, GA_ROOT));
  if (!parent) return false;
  window.setParent(parent);
  const ChildPlacement placement = PlacementOf(hwnd);
  ApplyPlacement(window, placement, takes_input, draws_out_of_sight);
  g_attached.push_back(Attached{hwnd, &window, placement, takes_input, focus, foreign, draws_out_of_sight});
  // The child says so inside its event handlers; the window layer moves its focus after them.
  if (focus) focus->leaves = [&host, hwnd](bool backward) { host.Defer([hwnd, backward] { PassFocusOn(hwnd, backward); }); };
  return true;
}

}  // namespace

void KeepLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0] == '/') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

ChildPlacement PlacementOf(HWND hwnd) {
  const HWND top = GetAncestor(hwnd, GA_ROOT);
  const QRect place = ClientInTopLevel(hwnd, top);
  QRect visible = place;
  for (HWND parent = GetAncestor(hwnd, GA_PARENT); parent && parent != top; parent = GetAncestor(parent, GA_PARENT)) {
    visible &= ClientInTopLevel(parent, top);
  }
  if (top != hwnd) visible &= ClientInTopLevel(top, top);
  return ChildPlacement{place, visible.translated(-place.topLeft()), IsWindowVisible(hwnd) != FALSE,
                        EnabledUpToTop(hwnd)};
}

// The one pixel of a child cut away by its parents that keeps it drawing: the engine draws only
// a window that the display shows, so the child keeps its pixel nearest to its bottom right
// corner inside the top-level window (in its own coordinates); none when it has none there.
std::optional<QPoint> KeptPixel(const ChildPlacement& placement, const QSize& top) {
  const QRect inside = placement.place & QRect(QPoint(), top);
  if (inside.isEmpty()) return std::nullopt;
  return inside.bottomRight() - placement.place.topLeft();
}

void ApplyPlacement(QWindow& window, const ChildPlacement& placement, bool takes_input, bool draws_out_of_sight) {
  if (window.geometry() != placement.place) window.setGeometry(placement.place);
  const std::optional<QPoint> kept =
      draws_out_of_sight && placement.visible.isEmpty() && window.parent()
          ? KeptPixel(placement, window.parent()->size())
          : std::nullopt;
  const QRegion mask = kept ? QRegion(QRect(*kept, QSize(1, 1)))
                       : placement.visible == QRect(QPoint(), placement.place.size()) ? QRegion()
                                                                                      : QRegion(placement.visible);
  if (window.mask() != mask) window.setMask(mask);
  const bool blind = !takes_input || !placement.enabled || kept;
  if (window.flags().testFlag(Qt::WindowTransparentForInput) != blind) window.setFlag(Qt::WindowTransparentForInput, blind);
  const bool shown = placement.shown && (!placement.visible.isEmpty() || kept);
  if (window.isVisible() != shown) window.setVisible(shown);
}

bool AttachNativeChild(DesktopHost& host, HWND hwnd, QWindow& window, bool takes_input, NativeFocus* focus,
                       bool draws_out_of_sight) {
  return Attach(host, hwnd, window, takes_input, focus, false, draws_out_of_sight);
}

bool AttachForeignChild(DesktopHost& host, HWND hwnd, QWindow& window) {
  return Attach(host, hwnd, window, true, nullptr, true, false);
}

bool IsNativeChild(WId id) {
  return std::ranges::any_of(g_attached, [id](const Attached& child) { return child.window && child.window->winId() == id; });
}

void ReleaseNativeChildrenOf(const QWindow& top) {
  std::erase_if(g_attached, [&](const Attached& child) { return child.window && child.window->parent() == &top && Leave(child); });
}

void DetachNativeChild(QWindow& window) {
  std::erase_if(g_attached, [&](const Attached& child) { return child.window == &window && Leave(child); });
}

HWND NativeChildWindow(const QWindow* window) {
  if (!window) return nullptr;
  for (const Attached& child : g_attached) {
    if (child.window == window && child.takes_input) return child.hwnd;
  }
  return nullptr;
}

HWND ForeignChildWindow(WId id) {
  for (const Attached& child : g_attached) {
    if (child.foreign && child.window && child.window->winId() == id) return child.hwnd;
  }
  return nullptr;
}

QWindow* NativeChildOver(HWND hwnd) {
  const Attached* const child = InputChild(hwnd);
  return child ? child->window.data() : nullptr;
}

void FollowKeyboardFocus(HWND focus) {
  if (!focus) return;
  QWindow* const has = QGuiApplication::focusWindow();
  if (Attached* const child = InputChild(focus)) {
    // Another program's window gets the focus from the host (it has no window of the window
    // manager's to be activated).
    if (has != child->window && !child->foreign) child->window->requestActivate();
    if (child->focus) child->focus->Enter(EntryByKeys());
    return;
  }
  const HWND from = NativeChildWindow(has);
  if (from && GetAncestor(from, GA_ROOT) == GetAncestor(focus, GA_ROOT) && has->parent()) has->parent()->requestActivate();
}

void FollowNativeChildren() {
  std::erase_if(g_attached, [](const Attached& child) { return (!child.window || !IsWindow(child.hwnd)) && Leave(child); });
  for (Attached& child : g_attached) {
    const ChildPlacement now = PlacementOf(child.hwnd);
    if (now == child.placed) continue;
    child.placed = now;
    ApplyPlacement(*child.window, now, child.takes_input, child.draws_out_of_sight);
  }
}

}  // namespace kp::ui::qt_host
