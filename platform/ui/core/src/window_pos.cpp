// SPDX-License-Identifier: GPL-3.0-or-later
// SetWindowPos, ShowWindow and the geometry queries.
#include "platform/ui/core/src/window_pos.h"

#include <algorithm>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/focus.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/paint.h"
#include "platform/ui/core/src/window_create.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

// Where minimized windows go, as on Windows, and their size.
constexpr LONG kMinimizedPos = -32000;
// With the position above, a minimized window gets the rectangle (-32000, -32000, -31840, -31972).
constexpr LONG kMinimizedWidth = 160;
constexpr LONG kMinimizedHeight = 28;

bool IsTopmostEx(HWND hwnd) {
  const Window* window = FindWindowLocked(hwnd);
  return window && (window->ex_style & WS_EX_TOPMOST);
}

// The index after the last top-most window: where non-top-most windows start.
size_t FirstNonTopmost(const Window& parent) {
  // Relies on the list running from top to bottom with the top-most windows in one block at its
  // front. The scan stops at the first window without the style, so a list with no top-most window
  // gives 0.
  size_t index = 0;
  while (index < parent.children.size() && IsTopmostEx(parent.children[index])) index++;
  return index;
}

// Snapshot taken under the lock before a change. The change sends messages whose handlers may move
// or destroy the window, so later steps compare with this copy and not with the live window.
struct PosState {
  RECT window_rect;
  RECT client_rect;
  bool visible;
  bool top_level;
  UINT class_style;
  DWORD style;
};

std::optional<PosState> ReadPosState(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = CheckedWindow(hwnd);
  // Refusing the desktop here keeps both SetWindowPosImpl and ShowWindowImpl from moving, hiding
  // or restacking it.
  if (!window || hwnd == DesktopHandle()) return std::nullopt;
  return PosState{window->window_rect, window->client_rect, (window->style & WS_VISIBLE) != 0, IsTopLevel(*window),
                  window->window_class->style, window->style};
}

// Windows leaves out what does not change.
void FixupFlags(WINDOWPOS& pos, const PosState& state) {
  // Under SWP_NOMOVE or SWP_NOSIZE the caller's numbers are replaced by the current ones, so later
  // steps can use all four values without looking at the flags.
  if (pos.flags & SWP_NOMOVE) {
    pos.x = state.window_rect.left;
    pos.y = state.window_rect.top;
  }
  if (pos.flags & SWP_NOSIZE) {
    pos.cx = RectWidth(state.window_rect);
    pos.cy = RectHeight(state.window_rect);
  }
  ClampPlace(pos.x, pos.y, pos.cx, pos.cy);
  // Compared after ClampPlace, so a request that ends at the current rectangle counts as no
  // change: a 100 by 60 window at (10, 10) asked to go to (10, 10, 100, 60) gets both flags.
  if (pos.x == state.window_rect.left && pos.y == state.window_rect.top) pos.flags |= SWP_NOMOVE;
  if (pos.cx == RectWidth(state.window_rect) && pos.cy == RectHeight(state.window_rect)) pos.flags |= SWP_NOSIZE;
  // Showing a visible window or hiding a hidden one loses its flag. What remains marks a real
  // transition, which StorePosition, Repaint and TellHost act on.
  if (state.visible) pos.flags &= ~SWP_SHOWWINDOW;
  if (!state.visible) pos.flags &= ~SWP_HIDEWINDOW;
  if (!state.top_level) pos.flags |= SWP_NOACTIVATE;
  // LinkWindow takes the child out of the list before it looks for the predecessor, so a window
  // could not be found as its own; such a request keeps the order.
  if (pos.hwndInsertAfter == pos.hwnd) pos.flags |= SWP_NOZORDER;
}

// Private flags of WM_WINDOWPOSCHANGED, as Windows passes them: the client area kept its
// size or place, so DefWindowProc sends no WM_SIZE or WM_MOVE.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

RECT NewClientRect(HWND hwnd, WINDOWPOS& pos, const PosState& state, const RECT& new_rect) {
  // A pure move shifts the client area with the window and sends no WM_NCCALCSIZE: going from (10,
  // 10) to (30, 15) adds (20, 5) to the old client rectangle.
  if ((pos.flags & SWP_NOSIZE) && !(pos.flags & SWP_FRAMECHANGED)) {
    return OffsetCopy(state.client_rect, new_rect.left - state.window_rect.left, new_rect.top - state.window_rect.top);
  }
  // The three rectangles go in as new window, old window and old client area. The window procedure
  // overwrites the first with the new client area, which is what comes back.
  NCCALCSIZE_PARAMS params{{new_rect, state.window_rect, state.client_rect}, &pos};
  SendToWindow(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  return params.rgrc[0];
}

void StorePosition(HWND hwnd, const WINDOWPOS& pos, const RECT& window_rect, const RECT& client_rect) {
  const WindowGuard lock(WindowLock());
  // Looked up again, since a handler of the messages sent after the snapshot may have destroyed
  // the window.
  Window* const window = FindWindowLocked(hwnd);
  if (!window) return;
  window->window_rect = window_rect;
  window->client_rect = client_rect;
  // normal_rect is what ZoomRect hands back on restore, so it must not follow the window while it
  // is minimized or maximized.
  if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE))) window->normal_rect = window_rect;
  if (pos.flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
  if (pos.flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
  if (!(pos.flags & SWP_NOZORDER)) {
    if (Window* parent = FindWindowLocked(window->parent)) LinkWindow(*parent, hwnd, pos.hwndInsertAfter);
  }
  FitSurface(*window);
}

// What must be painted again after the change.
void Repaint(HWND hwnd, const WINDOWPOS& pos, const PosState& before) {
  if (pos.flags & SWP_NOREDRAW) return;
  HWND parent = nullptr;
  {
    const WindowGuard lock(WindowLock());
    const Window* window = FindWindowLocked(hwnd);
    if (!window) return;
    parent = window->parent;
  }
  const bool changed = !(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED);
  const bool shown = (pos.flags & SWP_SHOWWINDOW) != 0;
  const bool hidden = (pos.flags & SWP_HIDEWINDOW) != 0;
  // Hiding a window, or changing a visible child, uncovers what lay under the old rectangle, so
  // the parent is painted again there. A top-level window that only moves or resizes does not
  // cause this.
  if (hidden || (changed && before.visible && !before.top_level)) InvalidateUncovered(parent, before.window_rect);
  if (hidden) return;
  // A top-level window that only moved is not painted again; a child that moved is, and so is any
  // window that was shown, resized or given a new frame.
  if (shown || (changed && !before.top_level) || (!(pos.flags & SWP_NOSIZE)) || (pos.flags & SWP_FRAMECHANGED)) {
    InvalidateWindow(hwnd, true, true, true);
  }
}

// A shown window without caption and sizing border (and not minimised, maximised, a tool
// window or one that never activates) that covers one screen exactly is in full screen. The
// host's screens are asked only for a window of that kind.
bool CoversAScreen(DWORD style, DWORD ex_style, const RECT& rect, WindowHost& host) {
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, and either one is enough to fail
  // this test, so a window with just a thin border is not in full screen.
  if (!(style & WS_VISIBLE) || (style & (WS_CAPTION | WS_THICKFRAME | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD))) {
    return false;
  }
  if (ex_style & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) return false;
  const std::vector<HostScreen> screens = host.Screens();
  return std::any_of(screens.begin(), screens.end(), [&](const HostScreen& screen) {
    return EqualRect(&screen.monitor, &rect) != FALSE;
  });
}

void TellHostStates(WindowHost& host, HWND hwnd) {
  DWORD style = 0, ex_style = 0;
  RECT rect{};
  {
    // The values are copied in this block so that the lock taken here is released before the host
    // is called.
    const WindowGuard lock(WindowLock());
    const Window* const window = FindWindowLocked(hwnd);
    if (!window) return;
    style = window->style;
    ex_style = window->ex_style;
    rect = window->window_rect;
  }
  host.TopLevelStatesChanged(hwnd, (ex_style & WS_EX_TOPMOST) != 0,
                             CoversAScreen(style, ex_style, rect, host));
}

void TellHost(HWND hwnd, const WINDOWPOS& pos, bool top_level) {
  WindowHost* const host = CurrentWindowHost();
  if (!host || !top_level) return;
  if (!(pos.flags & SWP_HIDEWINDOW)) TellHostStates(*host, hwnd);
  if (!(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE)) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    host->TopLevelMoved(hwnd, rect);
  }
  if (pos.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) {
    // The host gets a function and not a size, so each call asks the window procedure afresh
    // through WM_GETMINMAXINFO. It captures the handle alone and so does not depend on `pos` or a
    // Window pointer staying alive.
    host->TopLevelMinimumMayChange(hwnd, [hwnd] {
      MINMAXINFO info = DefaultMinMaxInfo(hwnd);
      SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      return SIZE{info.ptMinTrackSize.x, info.ptMinTrackSize.y};
    });
  }
  if (pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) host->TopLevelShown(hwnd, (pos.flags & SWP_SHOWWINDOW) != 0);
  // HWND_TOP is the null handle, so a call that names no predecessor counts as raising unless
  // SWP_NOZORDER is set, as it is when ShowWindowImpl hides a window.
  const bool to_top = pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST;
  if (!(pos.flags & (SWP_NOZORDER | SWP_HIDEWINDOW)) && to_top) host->TopLevelRaised(hwnd);
}

// Minimized wins if both bits are set. The answer serves as wParam of WM_SIZE and as the state
// passed to TopLevelZoomed.
WPARAM SizeType(DWORD style) {
  if (style & WS_MINIMIZE) return SIZE_MINIMIZED;
  return (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// Minimizing, maximizing and restoring: the new style and rectangle (parent coordinates).
RECT ZoomRect(HWND hwnd, int command, DWORD& style) {
  const WindowGuard lock(WindowLock());
  Window* const window = FindWindowLocked(hwnd);
  const RECT normal = window->normal_rect;
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      style = (style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      return RECT{kMinimizedPos, kMinimizedPos, kMinimizedPos + kMinimizedWidth, kMinimizedPos + kMinimizedHeight};
    case SW_MAXIMIZE: {
      style = (style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      return RECT{};  // filled in from WM_GETMINMAXINFO by the caller
    }
    default:
      style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      return normal;
  }
}

// Works out the new style and rectangle, stores the style, and then lets SetWindowPosImpl store
// the rectangle and send the messages. The host hears of the new state last, when the window is
// already in place.
BOOL ChangeZoom(HWND hwnd, int command, bool activate) {
  DWORD style = 0;
  {
    const WindowGuard lock(WindowLock());
    style = FindWindowLocked(hwnd)->style;
  }
  // For a child window the host stays null: its maximized rectangle is then taken as
  // WindowMinMaxInfo gives it, and no zoom is reported.
  WindowHost* const host = GetAncestor(hwnd, GA_ROOT) == hwnd ? CurrentWindowHost() : nullptr;
  RECT rect = ZoomRect(hwnd, command, style);
  if (command == SW_MAXIMIZE) {
    const MINMAXINFO info = WindowMinMaxInfo(hwnd);
    // ptMaxSize is an extent and not a corner, so it is added to the position: (-8, -8) with 1936
    // by 1056 gives a right edge of 1928 and a bottom edge of 1048.
    rect = RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                info.ptMaxPosition.y + info.ptMaxSize.y};
    if (host) rect = host->MaximizedRect(hwnd, rect);
  }
  {
    const WindowGuard lock(WindowLock());
    // The style must be in place before SetWindowPosImpl runs. StorePosition tests it, and without
    // the minimize bit it would save the off-screen rectangle as the one to restore; SizeType also
    // reads it for WM_SIZE.
    if (Window* window = FindWindowLocked(hwnd)) window->style = style;
  }
  // SWP_FRAMECHANGED makes NewClientRect send WM_NCCALCSIZE even if the size stays the same, as
  // the frame may differ in the new state.
  UINT flags = SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW;
  if (!activate) flags |= SWP_NOACTIVATE;
  const BOOL placed = SetWindowPosImpl(hwnd, HWND_TOP, rect.left, rect.top, RectWidth(rect), RectHeight(rect), flags);
  if (host) host->TopLevelZoomed(hwnd, SizeType(style));
  return placed;
}

// False also when the window is already in the state asked for, such as SW_RESTORE on a window
// that is neither minimized nor maximized; ShowWindowImpl then just shows it.
bool IsZoomCommand(int command, DWORD style) {
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: return !(style & WS_MINIMIZE);
    case SW_MAXIMIZE: return !(style & WS_MAXIMIZE);
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: return (style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
    default: return false;
  }
}

// Any command not listed activates. SW_SHOWMINIMIZED therefore does, while SW_MINIMIZE does not.
bool Activates(int command) {
  return command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
         command != SW_HIDE && command != SW_MINIMIZE && command != SW_FORCEMINIMIZE;
}

// WM_SIZE and WM_MOVE with the window's current client area, as far as asked.
void SendClientChange(HWND hwnd, bool size, bool move) {
  if (!size && !move) return;
  RECT client{};
  DWORD style = 0;
  {
    const WindowGuard lock(WindowLock());
    const Window* window = FindWindowLocked(hwnd);
    if (!window) return;
    client = window->client_rect;
    style = window->style;
  }
  // Both messages use the copy made above, so a WM_SIZE handler that moves the window does not
  // alter the coordinates in the WM_MOVE that follows.
  if (size) {
    SendToWindow(hwnd, WM_SIZE, SizeType(style),
                 MAKELPARAM(static_cast<WORD>(RectWidth(client)), static_cast<WORD>(RectHeight(client))));
  }
  // Each coordinate is cut to 16 bits, so negative ones survive only if read back as signed:
  // -32000 travels as 0x8300.
  if (move) SendToWindow(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
}

}  // namespace

void LinkWindow(Window& parent, HWND child, HWND after) {
  // Unlinking first keeps a child from being listed twice, and the indexes below then count the
  // list without it.
  UnlinkWindow(parent, child);
  auto& list = parent.children;
  Window* const window = FindWindowLocked(child);
  const bool top_level = &parent == &DesktopWindowLocked();
  // Only a top-level window can gain the top-most style here, while HWND_NOTOPMOST clears it from
  // a child too. Both happen before the index is chosen, which depends on the style.
  if (after == HWND_TOPMOST && window && top_level) window->ex_style |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST && window) window->ex_style &= ~WS_EX_TOPMOST;
  const bool topmost = window && (window->ex_style & WS_EX_TOPMOST);
  // With two top-most windows and one ordinary window in the desktop's list, an ordinary window
  // linked with HWND_TOP gets index 2, just under the top-most pair.
  size_t index = (top_level && !topmost) ? FirstNonTopmost(parent) : 0;
  if (after == HWND_BOTTOM) {
    index = list.size();
  } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    // A sibling that is not in this list leaves the default index from above in force.
    const auto found = std::find(list.begin(), list.end(), after);
    if (found != list.end()) index = static_cast<size_t>(found - list.begin()) + 1;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), child);
}

void UnlinkWindow(Window& parent, HWND child) { std::erase(parent.children, child); }

RECT CalcClientRect(HWND hwnd, const RECT& window_rect) {
  // The rectangle goes in as the window's and comes back as the client's, so a handler that leaves
  // it untouched makes the client area cover the whole window.
  RECT client = window_rect;
  SendToWindow(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  return client;
}

void SendSizeAndMove(HWND hwnd) { SendClientChange(hwnd, true, true); }

// Takes the snapshot, lets WM_WINDOWPOSCHANGING edit the request, works out the client area,
// stores, repaints, tells the host and activates. WM_WINDOWPOSCHANGED goes last, so its handler
// finds the new state stored. FALSE comes back only when ReadPosState refuses the window.
BOOL SetWindowPosImpl(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  const auto before = ReadPosState(hwnd);
  if (!before) return FALSE;
  WINDOWPOS pos{hwnd, after, x, y, cx, cy, flags};
  FixupFlags(pos, *before);
  if (!(pos.flags & SWP_NOSENDCHANGING)) {
    SendToWindow(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The handler may have rewritten any field, so the flags are worked out again; a handler that
    // puts the old size back thereby turns the request into no resize.
    FixupFlags(pos, *before);
  }
  const RECT new_rect = PlacedRect(pos.x, pos.y, pos.cx, pos.cy);
  const RECT client = NewClientRect(hwnd, pos, *before, new_rect);
  // A new frame can resize the client area while the window rectangle stays put, so these private
  // flags come from the client rectangles and not from SWP_NOSIZE and SWP_NOMOVE.
  if (RectWidth(client) == RectWidth(before->client_rect) && RectHeight(client) == RectHeight(before->client_rect)) {
    pos.flags |= kNoClientSize;
  }
  if (client.left == before->client_rect.left && client.top == before->client_rect.top) pos.flags |= kNoClientMove;
  StorePosition(hwnd, pos, new_rect, client);
  Repaint(hwnd, pos, *before);
  TellHost(hwnd, pos, before->top_level);
  if (before->top_level && !(pos.flags & SWP_NOACTIVATE) && !(pos.flags & SWP_HIDEWINDOW)) ActivateWindow(hwnd, false);
  // Hiding the thread's active window passes activation on; hiding any other window leaves it
  // alone.
  if ((pos.flags & SWP_HIDEWINDOW) && ThreadActive() == hwnd) ActivateWindow(NextToActivate(hwnd), false);
  SendToWindow(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

// Reads the private flags that SetWindowPosImpl set in `pos`. A window procedure that keeps
// WM_WINDOWPOSCHANGED from its default handling thus gets no WM_SIZE or WM_MOVE by this path.
void SendWindowPosChangedDefault(HWND hwnd, const WINDOWPOS& pos) {
  SendClientChange(hwnd, !(pos.flags & kNoClientSize), !(pos.flags & kNoClientMove));
}

// The answer tells whether the window was visible before, not whether the call worked: showing a
// hidden window returns FALSE.
BOOL ShowWindowImpl(HWND hwnd, int command) {
  const auto state = ReadPosState(hwnd);
  if (!state) return FALSE;
  const bool was_visible = state->visible;
  const bool activate = Activates(command) && state->top_level;
  if (command == SW_HIDE) {
    if (!was_visible) return FALSE;
    SendToWindow(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPosImpl(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  if (!was_visible) SendToWindow(hwnd, WM_SHOWWINDOW, TRUE, 0);
  if (IsZoomCommand(command, state->style)) {
    ChangeZoom(hwnd, command, activate);
    return was_visible;
  }
  UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
  // Without activation the z-order stays as well, so SW_SHOWNA does not raise the window. Children
  // come this way for every showing command that reaches here.
  if (!activate) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  SetWindowPosImpl(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
  return was_visible;
}

}  // namespace kp::ui
