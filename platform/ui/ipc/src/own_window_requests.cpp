// SPDX-License-Identifier: GPL-3.0-or-later
// The answering side of the window functions another process calls on one of our windows: each
// request is carried out on the window's own thread. A top-level window whose parent is another
// process's window stays a top-level window here (its desktop window is what the other process
// shows inside its own), so a child style becomes a pop-up style and a size puts the window at
// its parent's origin. A child window whose parent becomes another process's window (a bar of a
// published window, shown in the other process's own bars) leaves its top-level window first: it
// becomes a pop-up window owned by it, with a desktop window of its own. The window is hidden
// while it is handed over, and the style never shows it: the process that embeds it shows it
// once it is inside.
#include "platform/ui/ipc/src/peer_windows.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace kp::ui::ipc {
namespace {

bool IsTopLevelWindow(HWND hwnd) { return GetAncestor(hwnd, GA_ROOT) == hwnd; }

LRESULT SetOwnStyle(HWND hwnd, DWORD style) {
  const auto previous = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  DWORD applied = style & ~WS_VISIBLE;
  if (IsTopLevelWindow(hwnd) && (applied & WS_CHILD)) applied = (applied & ~WS_CHILD) | WS_POPUP;
  applied |= previous & WS_VISIBLE;
  SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(applied));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return static_cast<LRESULT>(previous);
}

// The hidden child becomes a top-level pop-up window owned by its top-level window, and the
// host makes its desktop window as for any new top-level window.
void LeaveTopLevelWindow(HWND child) {
  const HWND owner = GetAncestor(child, GA_ROOT);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
  SetWindowLongPtrW(child, GWL_STYLE, static_cast<LONG_PTR>((style & ~WS_CHILD) | WS_POPUP));
  SetParent(child, nullptr);
  SetWindowLongPtrW(child, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  if (WindowHost* const host = CurrentWindowHost()) host->TopLevelCreated(child);
}

// The window's desktop window, hidden and let go by the window manager, for the asking process
// to embed; 0 when there is none.
LRESULT HandOver(HWND hwnd) {
  ShowWindow(hwnd, SW_HIDE);
  if (!IsTopLevelWindow(hwnd)) LeaveTopLevelWindow(hwnd);
  WindowHost* const host = CurrentWindowHost();
  if (!host) return 0;
  return static_cast<LRESULT>(host->DesktopWindowForEmbedding(hwnd));
}

bool ThreadCaptures(HWND hwnd) {
  GUITHREADINFO input{};
  input.cbSize = sizeof(input);
  return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &input) && input.hwndCapture != nullptr;
}

}  // namespace

LRESULT CarryOutPeerRequest(HWND hwnd, PeerRequest request, WPARAM wParam, LPARAM lParam) {
  switch (request) {
    case PeerRequest::kParent:
      if (wParam != 0) return HandOver(hwnd);
      ShowWindow(hwnd, SW_HIDE);
      return 1;
    case PeerRequest::kStyle:
      return SetOwnStyle(hwnd, static_cast<DWORD>(wParam));
    case PeerRequest::kSize:
      return SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>(wParam), static_cast<int>(lParam),
                          SWP_NOZORDER | SWP_NOACTIVATE);
    case PeerRequest::kShow:
      return ShowWindow(hwnd, static_cast<int>(wParam));
    case PeerRequest::kAlive:
      return 1;
    case PeerRequest::kCapture:
      return ThreadCaptures(hwnd) ? 1 : 0;
  }
  return 0;
}

}  // namespace kp::ui::ipc
