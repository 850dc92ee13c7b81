// SPDX-License-Identifier: GPL-3.0-or-later
// CreateWindowExW and DestroyWindow with the Windows message sequences.
#include <algorithm>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/caret_paint.h"
#include "platform/ui/core/src/focus.h"
#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/core/src/hot_keys.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/paint.h"
#include "platform/ui/core/src/scrollbar_builtin_window.h"
#include "platform/ui/core/src/timer.h"
#include "platform/ui/core/src/window_create.h"
#include "platform/ui/core/src/window_pos.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

// Where CW_USEDEFAULT puts overlapped windows: cascading from the top left of the screen.
constexpr int kCascadeStep = 26;
constexpr int kCascadeSteps = 10;
int g_cascade = 0;

bool IsOverlapped(DWORD style) { return !(style & (WS_CHILD | WS_POPUP)); }

// The styles Windows adds: overlapped windows always have a caption and clip siblings;
// framed windows get WS_EX_WINDOWEDGE.
void AdjustStyles(CREATESTRUCTW& cs) {
  if (IsOverlapped(static_cast<DWORD>(cs.style))) cs.style |= static_cast<LONG>(WS_CLIPSIBLINGS | WS_CAPTION);
  const bool framed = (cs.dwExStyle & WS_EX_DLGMODALFRAME) || (cs.style & (WS_DLGFRAME | WS_THICKFRAME));
  if (framed) cs.dwExStyle |= WS_EX_WINDOWEDGE;
}

// CW_USEDEFAULT: overlapped windows cascade over three quarters of the screen; children
// and pop-ups get 0.
void ApplyDefaults(CREATESTRUCTW& cs) {
  const RECT screen = DesktopRect();
  const bool overlapped = IsOverlapped(static_cast<DWORD>(cs.style));
  if (cs.x == CW_USEDEFAULT) {
    const int offset = overlapped ? kCascadeStep * (g_cascade++ % kCascadeSteps) : 0;
    cs.x = offset;
    cs.y = offset;
  }
  if (cs.cx == CW_USEDEFAULT) {
    cs.cx = overlapped ? RectWidth(screen) * 3 / 4 : 0;
    cs.cy = overlapped ? RectHeight(screen) * 3 / 4 : 0;
  }
}

// Overlapped and sizable windows learn their size limits from WM_GETMINMAXINFO.
void ApplyMinMax(HWND hwnd, CREATESTRUCTW& cs) {
  if (!(cs.style & WS_THICKFRAME) && !IsOverlapped(static_cast<DWORD>(cs.style))) return;
  const MINMAXINFO info = WindowMinMaxInfo(hwnd);
  cs.cx = std::clamp<int>(cs.cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
  cs.cy = std::clamp<int>(cs.cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
}

// The parent of a child, or the desktop with the owner (the top-level ancestor of
// hWndParent) for other windows. False with the error set for a bad parent.
bool ResolveParent(const CREATESTRUCTW& cs, HWND& parent, HWND& owner) {
  const WindowGuard lock(WindowLock());
  owner = nullptr;
  if (cs.style & WS_CHILD) {
    if (!cs.hwndParent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return false;
    }
    parent = cs.hwndParent == HWND_MESSAGE ? DesktopHandle() : cs.hwndParent;
    return CheckedWindow(parent) != nullptr;
  }
  parent = DesktopHandle();
  if (!cs.hwndParent || cs.hwndParent == HWND_MESSAGE || cs.hwndParent == parent) return true;
  Window* const given = CheckedWindow(cs.hwndParent);
  if (!given) return false;
  Window* const top = TopLevelOf(*given);
  owner = top ? top->handle : nullptr;
  return true;
}

HWND InsertNewWindow(const CREATESTRUCTW& cs, const std::shared_ptr<WindowClass>& cls, HWND parent, HWND owner) {
  auto window = std::make_unique<Window>();
  window->window_class = cls;
  window->thread = CurrentThreadId();
  window->proc = cls->proc;
  window->style = static_cast<DWORD>(cs.style) & ~WS_VISIBLE;
  window->ex_style = cs.dwExStyle;
  window->instance = cs.hInstance;
  window->id = reinterpret_cast<LONG_PTR>(cs.hMenu);
  window->extra.assign(static_cast<size_t>(cls->window_extra), 0);
  window->parent = parent;
  window->owner = owner;
  window->window_rect = PlacedRect(cs.x, cs.y, cs.cx, cs.cy);
  window->client_rect = window->window_rect;
  window->normal_rect = window->window_rect;
  const HWND hwnd = InsertWindow(std::move(window));
  const WindowGuard lock(WindowLock());
  Window* const made = FindWindowLocked(hwnd);
  cls->window_count++;
  const bool child = (cs.style & WS_CHILD) != 0;
  LinkWindow(*FindWindowLocked(parent), hwnd, child ? HWND_BOTTOM : HWND_TOP);
  if (!child) FitSurface(*made);
  return hwnd;
}

// WM_PARENTNOTIFY goes up the parent chain until a window with WS_EX_NOPARENTNOTIFY or a
// top-level window has been told.
void NotifyParents(HWND hwnd, WORD event) {
  HWND current = hwnd;
  for (;;) {
    HWND parent = nullptr;
    LONG_PTR id = 0;
    {
      const WindowGuard lock(WindowLock());
      const Window* window = FindWindowLocked(current);
      if (!window || !(window->style & WS_CHILD) || (window->ex_style & WS_EX_NOPARENTNOTIFY)) return;
      parent = window->parent;
      id = window->id;
    }
    SendToWindow(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(id)), reinterpret_cast<LPARAM>(hwnd));
    current = parent;
  }
}

HWND Create(CREATESTRUCTW cs) {
  // Windows belong to a thread with a queue: messages sent to them from elsewhere wait there.
  if (!CurrentThreadQueue()) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return nullptr;
  }
  const auto cls = FindClass(cs.lpszClass, cs.hInstance);
  if (!cls) return nullptr;
  HWND parent = nullptr;
  HWND owner = nullptr;
  if (!ResolveParent(cs, parent, owner)) return nullptr;
  AdjustStyles(cs);
  ApplyDefaults(cs);
  const bool visible = (cs.style & WS_VISIBLE) != 0;
  const HWND hwnd = InsertNewWindow(cs, cls, parent, owner);
  if (WindowHost* host = CurrentWindowHost(); host && parent == DesktopHandle()) host->TopLevelCreated(hwnd);

  CBT_CREATEWNDW cbt{&cs, HWND_TOP};
  if (CallHookChain(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
    FreeWindowTree(hwnd, false);
    return nullptr;
  }
  ApplyMinMax(hwnd, cs);
  StoreRect(hwnd, PlacedRect(cs.x, cs.y, cs.cx, cs.cy));
  if (!SendToWindow(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    FreeWindowTree(hwnd);
    return nullptr;
  }
  SetInitialRect(hwnd, PlacedRect(cs.x, cs.y, cs.cx, cs.cy));
  if (SendToWindow(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindowImpl(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  SendSizeAndMove(hwnd);
  NotifyParents(hwnd, static_cast<WORD>(WM_CREATE));
  if (visible && IsWindow(hwnd)) ShowWindowImpl(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// The owned top-level windows of `owner`, which go before it.
std::vector<HWND> OwnedWindows(HWND owner) {
  const WindowGuard lock(WindowLock());
  std::vector<HWND> owned;
  for (HWND top : DesktopWindowLocked().children) {
    const Window* window = FindWindowLocked(top);
    if (window && window->owner == owner && !window->destroying) owned.push_back(top);
  }
  return owned;
}

// Marks one window as being destroyed, so that nested DestroyWindow calls on it do nothing. False
// when the window is gone or already marked.
bool MarkDestroying(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  Window* const window = FindWindowLocked(hwnd);
  if (!window || window->destroying) return false;
  window->destroying = true;
  return true;
}

// Sends WM_DESTROY down the tree, parents first. Each child is marked only as its turn comes: a
// handler may still destroy a window further down, which then goes whole before DestroyWindow
// returns, so that the object behind it can be freed at once. A window gone meanwhile is skipped.
void SendDestroy(HWND hwnd) {
  SendToWindow(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(hwnd)) {
    if (MarkDestroying(child)) SendDestroy(child);
  }
}

}  // namespace

RECT DesktopRect() {
  const WindowGuard lock(WindowLock());
  return DesktopWindowLocked().window_rect;
}

MINMAXINFO DefaultMinMaxInfo(HWND hwnd) {
  const RECT screen = DesktopRect();
  RECT frame{0, 0, 0, 0};
  {
    const WindowGuard lock(WindowLock());
    if (const Window* window = FindWindowLocked(hwnd)) AdjustWindowRectEx(&frame, window->style, FALSE, window->ex_style);
  }
  MINMAXINFO info{};
  info.ptMaxSize = POINT{RectWidth(screen) - frame.left + frame.right, RectHeight(screen) - frame.top + frame.bottom};
  info.ptMaxPosition = POINT{frame.left, frame.top};
  info.ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
  info.ptMaxTrackSize = POINT{RectWidth(screen) + 2 * kMaxTrackMargin, RectHeight(screen) + 2 * kMaxTrackMargin};
  return info;
}

MINMAXINFO WindowMinMaxInfo(HWND hwnd) {
  MINMAXINFO info = DefaultMinMaxInfo(hwnd);
  SendToWindow(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

std::vector<HWND> ChildrenOf(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  return window ? window->children : std::vector<HWND>{};
}

void StoreRect(HWND hwnd, const RECT& window_rect) {
  const WindowGuard lock(WindowLock());
  Window* const window = FindWindowLocked(hwnd);
  if (!window) return;
  window->window_rect = window_rect;
  window->client_rect = window_rect;
  window->normal_rect = window_rect;
  FitSurface(*window);
}

void SetInitialRect(HWND hwnd, const RECT& window_rect) {
  StoreRect(hwnd, window_rect);
  const RECT client = CalcClientRect(hwnd, window_rect);
  const WindowGuard lock(WindowLock());
  Window* const window = FindWindowLocked(hwnd);
  if (!window) return;
  window->client_rect = client;
  FitSurface(*window);
}

namespace {

// Takes a window out of the tree and the table with what other tables keep of it.
void RemoveFromTables(HWND hwnd) {
  RemoveWindowTimers(hwnd);
  RemoveWindowHotKeys(hwnd);
  ForgetWindowBars(hwnd);
  bool top_level = false;
  {
    const WindowGuard lock(WindowLock());
    Window* const window = FindWindowLocked(hwnd);
    if (!window) return;
    top_level = IsTopLevel(*window);
    if (Window* parent = FindWindowLocked(window->parent)) UnlinkWindow(*parent, hwnd);
    window->window_class->window_count--;
  }
  if (WindowHost* host = CurrentWindowHost(); host && top_level) host->TopLevelDestroyed(hwnd);
  RemoveWindow(hwnd);
}

}  // namespace

void FreeWindowTree(HWND hwnd, bool notify) {
  for (HWND child : ChildrenOf(hwnd)) FreeWindowTree(child, notify);
  if (notify) SendToWindow(hwnd, WM_NCDESTROY, 0, 0);
  ForgetCaretOf(hwnd);
  ForgetWindow(hwnd);
  if (MessageQueue* queue = CurrentThreadQueue()) queue->RemoveWindowMessages(hwnd);
  RemoveFromTables(hwnd);
}

void DropThreadWindows(DWORD thread) {
  for (HWND hwnd : ThreadWindows(thread)) RemoveFromTables(hwnd);
}

BOOL DestroyWindowImpl(HWND hwnd) {
  const DWORD thread = WindowThread(hwnd);
  if (!thread || hwnd == DesktopHandle()) {
    SetLastError(thread ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (thread != CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (CallHookChain(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) return FALSE;
  if (!MarkDestroying(hwnd)) return TRUE;
  NotifyParents(hwnd, static_cast<WORD>(WM_DESTROY));
  if (IsWindowVisible(hwnd)) {
    SetWindowPosImpl(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (HWND owned : OwnedWindows(hwnd)) DestroyWindowImpl(owned);
  LeaveDyingTree(hwnd);
  SendDestroy(hwnd);
  FreeWindowTree(hwnd);
  return TRUE;
}

}  // namespace kp::ui

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] {
    const CREATESTRUCTW cs{lpParam, hInstance, hMenu, hWndParent, nHeight,       nWidth,
                           Y,       X,         static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
    return kp::ui::Create(cs);
  });
}

BOOL DestroyWindow(HWND hWnd) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::DestroyWindowImpl(hWnd); });
}
