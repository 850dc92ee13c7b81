// SPDX-License-Identifier: GPL-3.0-or-later
// A visible top-level window on the headless host that holds standard controls in tests and
// records what they tell their parent: WM_COMMAND, WM_DRAWITEM, WM_CTLCOLOR*,
// WM_HSCROLL / WM_VSCROLL and WM_NOTIFY.
#pragma once

#include <functional>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace kp::ui::testing {

struct ParentRecord {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DRAWITEMSTRUCT item{};  // a copy of WM_DRAWITEM's structure
};

class RecordingParent {
 public:
  RecordingParent() {
    RegisterStandardControlClasses();
    static const ATOM atom = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &RecordingParent::Procedure;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
      wc.lpszClassName = L"RecordingParent";
      return RegisterClassExW(&wc);
    }();
    hwnd_ = CreateWindowExW(0, MAKEINTATOM(atom), L"Parent", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 40, 480, 360,
                            nullptr, nullptr, nullptr, this);
    null_host::PumpMessages();
  }
  ~RecordingParent() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  RecordingParent(const RecordingParent&) = delete;
  RecordingParent& operator=(const RecordingParent&) = delete;

  HWND hwnd() const { return hwnd_; }

  // A visible child control of the parent.
  HWND Add(const wchar_t* class_name, const wchar_t* text, DWORD style, RECT rect, int id) const {
    return CreateWindowExW(0, class_name, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

  // A point of a control in screen coordinates, for scripted input.
  static POINT ScreenPoint(HWND control, int x, int y) {
    POINT point{x, y};
    ClientToScreen(control, &point);
    return point;
  }

  // The records of one message kind, in order.
  std::vector<ParentRecord> Of(UINT message) const {
    std::vector<ParentRecord> found;
    for (const ParentRecord& record : records) {
      if (record.message == message) found.push_back(record);
    }
    return found;
  }

  // The notification codes that `control` sent through WM_COMMAND, in order.
  std::vector<WORD> Commands(HWND control) const {
    std::vector<WORD> codes;
    for (const ParentRecord& record : Of(WM_COMMAND)) {
      if (reinterpret_cast<HWND>(record.lParam) == control) codes.push_back(HIWORD(record.wParam));
    }
    return codes;
  }

  // The scroll requests (low word of wParam) that arrived with `message` from `control`.
  std::vector<int> ScrollCodes(UINT message, HWND control) const {
    std::vector<int> codes;
    for (const ParentRecord& record : Of(message)) {
      if (reinterpret_cast<HWND>(record.lParam) == control) codes.push_back(LOWORD(record.wParam));
    }
    return codes;
  }

  // The colour of a pixel of the parent's surface, in the parent's client coordinates.
  COLORREF PixelAt(int x, int y) const {
    HDC dc = GetDC(hwnd_);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(hwnd_, dc);
    return color;
  }

  std::vector<ParentRecord> records;
  HBRUSH ctlcolor_brush = nullptr;                       // answered to WM_CTLCOLOR* when set
  std::function<void(UINT, WPARAM, LPARAM)> on_message;  // runs after a record is made
  std::function<LRESULT(const NMHDR&)> notify_answer;    // answers WM_NOTIFY when set, else 0

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<RecordingParent*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || !Recorded(message)) return DefWindowProcW(hwnd, message, wParam, lParam);
    ParentRecord record{message, wParam, lParam, {}};
    if (message == WM_DRAWITEM) record.item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    self->records.push_back(record);
    if (self->on_message) self->on_message(message, wParam, lParam);
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && self->ctlcolor_brush) {
      return reinterpret_cast<LRESULT>(self->ctlcolor_brush);
    }
    if (message == WM_NOTIFY) {
      return self->notify_answer ? self->notify_answer(*reinterpret_cast<const NMHDR*>(lParam)) : 0;
    }
    return message == WM_DRAWITEM ? TRUE : DefWindowProcW(hwnd, message, wParam, lParam);
  }

  static bool Recorded(UINT message) {
    return message == WM_COMMAND || message == WM_DRAWITEM || message == WM_HSCROLL || message == WM_VSCROLL ||
           message == WM_NOTIFY ||
           (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
  }

  null_host::Scope host_;
  HWND hwnd_ = nullptr;
};

}  // namespace kp::ui::testing
