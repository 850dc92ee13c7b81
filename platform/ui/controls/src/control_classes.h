// SPDX-License-Identifier: GPL-3.0-or-later
// What the window procedures of the standard controls share: their registration as global
// classes (RegisterStandardControlClasses of platform/ui/standard_controls.h registers them
// all), the state each control keeps behind its window and the notifications it sends its
// parent.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/notify.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/types.h"

namespace kp::ui {

// The window extra bytes of a standard control: one pointer to its state object.
constexpr int kControlExtraBytes = sizeof(void*);

// The class styles and procedure of a control class, registered as a global class with
// kControlExtraBytes, the arrow cursor and no background brush (the controls paint their
// whole client area). Answers false when registration failed for another reason than an
// existing class of that name.
bool RegisterControlClass(const wchar_t* name, UINT class_style, WNDPROC procedure);

// The state of a control with the count of its window procedure's calls still running.
// A parent may destroy the control while it answers a notification the control sends (a
// click, a change of text or selection); the state then lives on until the outermost of
// those calls returns, so code that runs after a notification never touches freed memory.
// Its calls on the destroyed window fail harmlessly, as handles are never reused.
template <typename State>
struct ControlHolder {
  State state;
  int running = 0;
  bool destroyed = false;
};

// Counts one running call of a control's window procedure and deletes the state when the
// last call of a destroyed control returns.
template <typename State>
class RunningCall {
 public:
  explicit RunningCall(ControlHolder<State>* holder) : holder_(holder) { ++holder_->running; }
  ~RunningCall() {
    if (--holder_->running > 0 || !holder_->destroyed) return;
    const std::unique_ptr<ControlHolder<State>> last(holder_);
  }
  RunningCall(const RunningCall&) = delete;
  RunningCall& operator=(const RunningCall&) = delete;

 private:
  ControlHolder<State>* holder_;
};

// The state object of a control, made at WM_NCCREATE; null before and after WM_NCDESTROY.
template <typename State>
ControlHolder<State>* ControlHolderOf(HWND control) {
  return reinterpret_cast<ControlHolder<State>*>(GetWindowLongPtrW(control, 0));
}

// A window procedure for a control whose state type is `State` and whose messages go to
// `Handle(hwnd, state, message, wParam, lParam)` while the state exists; everything else
// goes to DefWindowProcW. The state goes with WM_NCDESTROY, or when the last call still
// running for the control returns. No exception leaves it: a failure answers 0, which for
// WM_NCCREATE ends the creation.
template <typename State, LRESULT (*Handle)(HWND, State&, UINT, WPARAM, LPARAM)>
LRESULT ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(std::make_unique<ControlHolder<State>>().release()));
    }
    ControlHolder<State>* holder = ControlHolderOf<State>(hwnd);
    if (!holder) return DefWindowProcW(hwnd, message, wParam, lParam);
    const RunningCall<State> call(holder);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, 0, 0);
      holder->destroyed = true;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return Handle(hwnd, holder->state, message, wParam, lParam);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

// The window's GWL_STYLE bits.
inline DWORD WindowStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// The font a control draws with: the one set by WM_SETFONT, else DEFAULT_GUI_FONT.
HFONT ControlFontOrDefault(HFONT font);

// What the controls with a caption keep alike: the font that WM_SETFONT gives them and the
// keyboard cues they show.
struct CaptionBasics {
  HFONT font = nullptr;
  UiCues cues;

  // The font to draw with: the one set, else DEFAULT_GUI_FONT.
  HGDIOBJ DrawingFont() const { return ControlFontOrDefault(font); }
};

// Handles WM_CREATE (the cues start as the parent's), WM_SETFONT / WM_GETFONT,
// WM_ERASEBKGND (answered as done: these controls paint their whole client area in
// WM_PAINT) and the UI-state messages. Answers false for other messages.
bool HandleCaptionBasics(HWND control, CaptionBasics& basics, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* result);

// Calls paint(dc) between BeginPaint and EndPaint, for WM_PAINT.
template <typename Paint>
void PaintClient(HWND control, Paint&& paint) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(control, &ps);
  if (dc) paint(dc);
  EndPaint(control, &ps);
}

// Calls paint(dc) on a window DC at once, for a change of state that the control shows
// straight away (as Windows controls do); nothing while the control is hidden.
template <typename Paint>
void PaintNow(HWND control, Paint&& paint) {
  if (!IsWindowVisible(control)) return;
  HDC dc = GetDC(control);
  if (!dc) return;
  paint(dc);
  ReleaseDC(control, dc);
}

// The height (tmHeight) of `font`, and the width of `text` in it, measured on the control's DC.
int FontHeightOf(HWND control, HGDIOBJ font);
int TextWidthOf(HWND control, HGDIOBJ font, std::wstring_view text);

// Sends WM_COMMAND with the control's id and `code` to the control's parent.
void NotifyParent(HWND control, WORD code);

// Sends WM_NOTIFY with `header` to the control's parent after filling in the control's
// handle, its id and `code`; answers what the parent answers.
LRESULT NotifyParentOf(HWND control, NMHDR& header, UINT code);
// The same with a header that carries nothing else.
LRESULT NotifyParentOf(HWND control, UINT code);

// Sends NM_CUSTOMDRAW for `stage` to the control's parent and answers the CDRF_ bits.
LRESULT SendCustomDraw(HWND control, NMCUSTOMDRAW& draw, DWORD stage);

// The control's window text.
std::wstring ControlText(HWND control);

}  // namespace kp::ui
