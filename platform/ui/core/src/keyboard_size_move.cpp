// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/keyboard_size_move.h"

#include <algorithm>

#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/window_create.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr int kStep = 8;

struct Edges {
  bool left = false, right = false, top = false, bottom = false;
  bool any() const { return left || right || top || bottom; }
};

WPARAM SizingCode(const Edges& e) {
  if (e.top) return e.left ? WMSZ_TOPLEFT : e.right ? WMSZ_TOPRIGHT : WMSZ_TOP;
  if (e.bottom) return e.left ? WMSZ_BOTTOMLEFT : e.right ? WMSZ_BOTTOMRIGHT : WMSZ_BOTTOM;
  return e.left ? WMSZ_LEFT : WMSZ_RIGHT;
}

// An arrow picks the edge it points at, unless an edge of its direction is picked already.
void PickEdge(Edges& e, WPARAM key) {
  const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
  if (horizontal && !e.left && !e.right) (key == VK_LEFT ? e.left : e.right) = true;
  if (!horizontal && !e.top && !e.bottom) (key == VK_UP ? e.top : e.bottom) = true;
}

class KeyboardLoop {
 public:
  KeyboardLoop(HWND hwnd, bool size) : hwnd_(hwnd), size_(size) {
    GetWindowRect(hwnd, &start_);
    rect_ = start_;
  }

  void Run() {
    SetCapture(hwnd_);
    SendToWindow(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
    bool keep = false;
    bool done = false;
    MSG msg{};
    while (!done && GetCapture() == hwnd_) {
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
          if (msg.wParam == VK_RETURN) keep = done = true;
          if (msg.wParam == VK_ESCAPE) done = true;
          if (msg.wParam >= VK_LEFT && msg.wParam <= VK_DOWN) Step(msg.wParam);
          break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
          break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
          keep = done = true;
          break;
        default:
          DispatchMessageW(&msg);
          break;
      }
    }
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (!keep) Place(start_);
    SendToWindow(hwnd_, WM_EXITSIZEMOVE, 0, 0);
  }

 private:
  void Step(WPARAM key) {
    const int step = (GetKeyState(VK_CONTROL) & 0x8000) ? 1 : kStep;
    const int dx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
    const int dy = key == VK_UP ? -step : key == VK_DOWN ? step : 0;
    RECT rect = rect_;
    if (!size_) {
      OffsetRect(&rect, dx, dy);
      SendToWindow(hwnd_, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
    } else {
      PickEdge(edges_, key);
      if (edges_.left) rect.left += dx;
      if (edges_.right) rect.right += dx;
      if (edges_.top) rect.top += dy;
      if (edges_.bottom) rect.bottom += dy;
      KeepMinimum(rect);
      SendToWindow(hwnd_, WM_SIZING, SizingCode(edges_), reinterpret_cast<LPARAM>(&rect));
    }
    rect_ = rect;
    Place(rect_);
  }

  // The smallest size the window takes holds the edge that does not move.
  void KeepMinimum(RECT& rect) const {
    const MINMAXINFO info = WindowMinMaxInfo(hwnd_);
    if (rect.right - rect.left < info.ptMinTrackSize.x) {
      if (edges_.left) rect.left = rect.right - info.ptMinTrackSize.x;
      else rect.right = rect.left + info.ptMinTrackSize.x;
    }
    if (rect.bottom - rect.top < info.ptMinTrackSize.y) {
      if (edges_.top) rect.top = rect.bottom - info.ptMinTrackSize.y;
      else rect.bottom = rect.top + info.ptMinTrackSize.y;
    }
  }

  void Place(const RECT& rect) const {
    SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  const HWND hwnd_;
  const bool size_;
  RECT start_{};
  RECT rect_{};
  Edges edges_;
};

}  // namespace

void MoveOrSizeWithKeys(HWND hwnd, bool size) { KeyboardLoop(hwnd, size).Run(); }

}  // namespace kp::ui
