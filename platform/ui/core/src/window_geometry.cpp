// SPDX-License-Identifier: GPL-3.0-or-later
// The exported geometry functions: rectangles, coordinate mapping, hit-testing by point,
// placement, showing and enabling.
#include <algorithm>
#include <set>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/window_pos.h"
#include "platform/ui/ipc/src/peer_windows.h"

namespace kp::ui {
namespace {

// Whether a point (screen) lies in the window, its window region included.
bool ContainsScreenPoint(const Window& window, POINT screen) {
  const POINT origin = WindowOrigin(window);
  // Widened to 64 bits so the difference cannot overflow: a point at 2147483647 and an origin of
  // -10 give 2147483657, not a negative number.
  const int64_t x = int64_t{screen.x} - origin.x;
  const int64_t y = int64_t{screen.y} - origin.y;
  // The right and bottom edges are outside: a window 100 wide at 50 holds the points from 50 to
  // 149.
  if (x < 0 || y < 0 || x >= RectWidth(window.window_rect) || y >= RectHeight(window.window_rect)) return false;
  // The region is in coordinates relative to the window's corner. The casts lose nothing, since
  // both values are below the window's size by now.
  return !window.window_region || window.window_region->Contains(static_cast<LONG>(x), static_cast<LONG>(y));
}

bool ClientContainsScreenPoint(const Window& window, POINT screen) {
  const POINT origin = ClientOrigin(window);
  const int64_t x = int64_t{screen.x} - origin.x;
  const int64_t y = int64_t{screen.y} - origin.y;
  return x >= 0 && y >= 0 && x < RectWidth(window.client_rect) && y < RectHeight(window.client_rect);
}

bool Pickable(const Window& window, const std::set<HWND>& skipped) {
  return (window.style & WS_VISIBLE) && !skipped.count(window.handle);
}

// The deepest pickable window under the point, by geometry alone (lock held). A disabled
// child leaves the mouse to its parent; a disabled top-level window keeps it (and refuses
// it, see WindowAtPoint).
HWND DeepestAt(POINT screen, const std::set<HWND>& skipped) {
  // Goes down from the desktop one level at a time, taking the first child that matches at each
  // level, so the order of the children decides between overlapping ones. The desktop itself is
  // not an answer: null means nothing was hit.
  const Window* level = &DesktopWindowLocked();
  HWND found = nullptr;
  for (;;) {
    const Window* next = nullptr;
    for (HWND child : level->children) {
      const Window* window = FindWindowLocked(child);
      if (window && Pickable(*window, skipped) && ContainsScreenPoint(*window, screen)) {
        next = window;
        break;
      }
    }
    if (!next) return found;
    // A disabled button in a dialog gives the dialog, found one level up. A disabled top-level
    // window has nothing above it in `found`, so it is returned itself.
    if (next->style & WS_DISABLED) return found ? found : next->handle;
    found = next->handle;
    // On the frame or caption the search stops here, because children show only inside the client
    // area.
    if (!ClientContainsScreenPoint(*next, screen)) return found;
    level = next;
  }
}

// A child's window rectangle is in its parent's client coordinates.
POINT ClientToScreenLocked(const Window& window, POINT pt) {
  const POINT origin = ClientOrigin(window);
  // The sum wraps on overflow, where a plain signed addition would be undefined.
  return POINT{WrappingAdd(pt.x, origin.x), WrappingAdd(pt.y, origin.y)};
}

// Looks at direct children only. A point outside the client area gives null, and one that no
// accepted child holds gives the parent itself.
HWND ChildAt(HWND parent, POINT pt, UINT flags) {
  const WindowGuard lock(WindowLock());
  const Window* window = CheckedWindow(parent);
  if (!window) return nullptr;
  if (pt.x < 0 || pt.y < 0 || pt.x >= RectWidth(window->client_rect) || pt.y >= RectHeight(window->client_rect)) {
    return nullptr;
  }
  const POINT screen = ClientToScreenLocked(*window, pt);
  for (HWND child : window->children) {
    const Window* candidate = FindWindowLocked(child);
    if (!candidate || !ContainsScreenPoint(*candidate, screen)) continue;
    // A child the flags rule out does not end the search; the next one under the point is tried.
    // Without the flags, hidden and disabled children are found too.
    if ((flags & CWP_SKIPINVISIBLE) && !(candidate->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (candidate->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (candidate->ex_style & WS_EX_TRANSPARENT)) continue;
    return child;
  }
  return parent;
}

BOOL Placement(HWND hwnd, WINDOWPLACEMENT* placement) {
  const WindowGuard lock(WindowLock());
  const Window* window = CheckedWindow(hwnd);
  if (!window) return FALSE;
  if (!placement) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  // Tested before WS_MAXIMIZE, so a window with both bits reports as minimized.
  if (window->style & WS_MINIMIZE) {
    placement->showCmd = SW_SHOWMINIMIZED;
  } else {
    placement->showCmd = (window->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  }
  // The value -1, -1 says that no position is set.
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // The stored normal rectangle, not the current one: a maximized window reports the place it
  // returns to.
  placement->rcNormalPosition = window->normal_rect;
  return TRUE;
}

BOOL SetPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    const WindowGuard lock(WindowLock());
    Window* const window = CheckedWindow(hwnd);
    if (!window) return FALSE;
    // Kept in every state. For a minimized or maximized window this is all that happens to the
    // rectangle here, as the move below is left out.
    window->normal_rect = placement->rcNormalPosition;
  }
  const RECT& normal = placement->rcNormalPosition;
  // Covers minimized windows as well, despite the name.
  const bool zoomed = IsZoomed(hwnd) || IsIconic(hwnd);
  if (!zoomed) {
    // Moves before showing, so the window appears at its new place.
    SetWindowPosImpl(hwnd, nullptr, normal.left, normal.top, RectWidth(normal), RectHeight(normal),
                     SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindowImpl(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL Enable(HWND hwnd, BOOL enable) {
  bool was_disabled = false;
  {
    const WindowGuard lock(WindowLock());
    Window* const window = CheckedWindow(hwnd);
    if (!window) return FALSE;
    was_disabled = (window->style & WS_DISABLED) != 0;
    // No change, no WM_ENABLE: enabling an enabled window compares false with !TRUE, which is
    // equal, and returns FALSE.
    if (was_disabled == !enable) return was_disabled;
    if (enable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
    }
  }
  if (!enable) {
    // A disabled window loses the focus and the capture it has.
    if (GetCapture() == hwnd) ReleaseCapture();
    // The focus may be in a child of the disabled window, which could otherwise go on receiving
    // keys.
    if (const HWND focus = GetFocus(); focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
  }
  // Sent with the lock released, since the window's procedure runs here and may call back into
  // these functions.
  SendToWindow(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled;
}

// Runs `read` under the lock, so the rectangle comes from a single state of the window. On failure
// `out` is not written.
template <class Read>
BOOL ReadRect(HWND hwnd, LPRECT out, Read&& read) {
  const WindowGuard lock(WindowLock());
  const Window* window = CheckedWindow(hwnd);
  if (!window) return FALSE;
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = read(*window);
  return TRUE;
}

}  // namespace

// Finds a candidate by geometry, then lets it answer WM_NCHITTEST. The lock covers only the
// search, because the answer may run a window procedure. `hit` may be null.
HWND WindowAtPoint(POINT screen, LRESULT* hit) {
  std::set<HWND> skipped;
  for (;;) {
    HWND candidate = nullptr;
    {
      const WindowGuard lock(WindowLock());
      candidate = DeepestAt(screen, skipped);
    }
    if (!candidate) {
      if (hit) *hit = HTNOWHERE;
      return nullptr;
    }
    // A disabled window is not asked; HTERROR tells the caller that it keeps the mouse but refuses
    // it.
    if (!IsWindowEnabled(candidate)) {
      if (hit) *hit = HTERROR;
      return candidate;
    }
    // Windows of other threads answer as opaque: their hit test would wait on that thread.
    const LRESULT code = WindowThread(candidate) == CurrentThreadId()
                             ? SendToWindow(candidate, WM_NCHITTEST, 0, PointToLParam(screen))
                             : HTCLIENT;
    if (code != HTTRANSPARENT) {
      if (hit) *hit = code;
      return candidate;
    }
    // The search starts again from the desktop without this window and, with it, its children. A
    // transparent label thus gives way to a sibling behind it or to its parent. The set grows on
    // each round and a skipped window is not found again, so the loop comes to an end.
    skipped.insert(candidate);
  }
}

}  // namespace kp::ui

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  return kp::ui::RunGuarded<BOOL>(
      FALSE, [&] {
        // Peer windows branch off first, and SetWindowPosImpl is not run for them.
        if (kp::ui::ipc::IsPeerWindow(hWnd)) {
          return kp::ui::ipc::PlacePeerWindow(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
        }
        return kp::ui::SetWindowPosImpl(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
      });
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  // SWP_NOZORDER makes the null insert-after handle below be ignored; without it null would mean
  // HWND_TOP and raise the window.
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW);
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, flags);
}

// The zeros are ignored because of the two flags. SWP_NOACTIVATE is not among them, so activation
// is not ruled out.
BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    return kp::ui::ReadRect(hWnd, lpRect, [](const kp::ui::Window& window) {
      const POINT origin = kp::ui::WindowOrigin(window);
      // The stored rectangle is in the parent's client coordinates: a child at 10, 10 in a parent
      // whose client area starts at 100, 200 on the screen begins at 110, 210. Only the size is
      // taken from it directly.
      return RECT{origin.x, origin.y, origin.x + kp::ui::RectWidth(window.window_rect),
                  origin.y + kp::ui::RectHeight(window.window_rect)};
    });
  });
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    return kp::ui::ReadRect(hWnd, lpRect, [](const kp::ui::Window& window) {
      return RECT{0, 0, kp::ui::RectWidth(window.client_rect), kp::ui::RectHeight(window.client_rect)};
    });
  });
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints) {
  return kp::ui::RunGuarded<int>(0, [&]() -> int {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    // A null handle stands for the screen, whose origin is 0, 0. Both origins are read under one
    // lock, so no window moves between them.
    POINT from{0, 0};
    POINT to{0, 0};
    if (hWndFrom) {
      const kp::ui::Window* window = kp::ui::CheckedWindow(hWndFrom);
      if (!window) return 0;
      from = kp::ui::ClientOrigin(*window);
    }
    if (hWndTo) {
      const kp::ui::Window* window = kp::ui::CheckedWindow(hWndTo);
      if (!window) return 0;
      to = kp::ui::ClientOrigin(*window);
    }
    // With origins of 100, 50 and 30, 20 the offset is 70, 30, and a point at 5, 5 becomes 75, 35.
    const LONG dx = from.x - to.x;
    const LONG dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
      lpPoints[i].x = kp::ui::WrappingAdd(lpPoints[i].x, dx);
      lpPoints[i].y = kp::ui::WrappingAdd(lpPoints[i].y, dy);
    }
    // Windows with the same origin give an offset of 0, the same value as a failure; the cleared
    // last error marks it as a success.
    SetLastError(ERROR_SUCCESS);
    // The returned offset is cut to 16 bits each way, while the points were moved by the full
    // amount.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
  });
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
  // The handle is checked here because the 0 that MapWindowPoints may return does not tell a
  // failure from a zero offset.
  if (!IsWindow(hWnd) || !lpPoint) return FALSE;
  MapWindowPoints(hWnd, nullptr, lpPoint, 1);
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint) {
  if (!IsWindow(hWnd) || !lpPoint) return FALSE;
  MapWindowPoints(nullptr, hWnd, lpPoint, 1);
  return TRUE;
}

HWND WindowFromPoint(POINT Point) {
  // This may send WM_NCHITTEST to windows of the calling thread, so their procedures can run
  // during the call.
  return kp::ui::RunGuarded<HWND>(nullptr, [&] { return kp::ui::WindowAtPoint(Point, nullptr); });
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] { return kp::ui::ChildAt(hwnd, pt, flags); });
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::Placement(hWnd, lpwndpl); });
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::SetPlacement(hWnd, lpwndpl); });
}

BOOL IsIconic(HWND hWnd) { return (static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE)) & WS_MINIMIZE) ? TRUE : FALSE; }

BOOL IsZoomed(HWND hWnd) { return (static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE)) & WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    if (kp::ui::ipc::IsPeerWindow(hWnd)) return kp::ui::ipc::ShowPeerWindow(hWnd, nCmdShow);
    return kp::ui::ShowWindowImpl(hWnd, nCmdShow);
  });
}

BOOL IsWindowVisible(HWND hWnd) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    const kp::ui::Window* window = kp::ui::FindWindowLocked(hWnd);
    return window && kp::ui::VisibleLocked(*window);
  });
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::Enable(hWnd, bEnable); });
}

BOOL IsWindowEnabled(HWND hWnd) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    const kp::ui::WindowGuard lock(kp::ui::WindowLock());
    const kp::ui::Window* window = kp::ui::FindWindowLocked(hWnd);
    // Looks at the window's own bit only: an enabled child of a disabled parent counts as enabled.
    // An unknown handle gives FALSE.
    return window && !(window->style & WS_DISABLED);
  });
}
