// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/control_classes.h"

#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/button_class.h"
#include "platform/ui/controls/src/combobox_control.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes_b.h"
#include "platform/ui/controls/src/hotkey_control_class.h"
#include "platform/ui/controls/src/progress_control_class.h"
#include "platform/ui/controls/src/scrollbar_control_class.h"
#include "platform/ui/controls/src/static_control_class.h"
#include "platform/ui/cursor.h"

namespace kp::ui {

bool RegisterControlClass(const wchar_t* name, UINT class_style, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = class_style | CS_GLOBALCLASS;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = kControlExtraBytes;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

BOOL RegisterStandardControlClasses() {
  static std::once_flag once;
  static BOOL registered = FALSE;
  static DWORD error = ERROR_SUCCESS;
  std::call_once(once, [] {
    registered =
        RegisterButtonClass() && RegisterStaticClass() && RegisterScrollBarClass() && RegisterEditListTooltipClasses() &&
        RegisterComboBoxClasses() && RegisterProgressClass() && RegisterTrackbarClass() &&
        RegisterUpDownClass() && RegisterHeaderClass() && RegisterStatusBarClass() &&
        RegisterRebarClass() && RegisterListViewClass() && RegisterTreeViewClass() &&
        RegisterTabControlClass() && RegisterDateTimePickerClass() && RegisterMonthCalendarClass() &&
        RegisterHotKeyClass();
    error = registered ? ERROR_SUCCESS : GetLastError();
  });
  if (!registered) SetLastError(error);
  return registered;
}

HFONT ControlFontOrDefault(HFONT font) {
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool HandleCaptionBasics(HWND control, CaptionBasics& basics, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* result) {
  if (HandleUiCuesMessage(control, basics.cues, message, wParam, lParam, result)) return true;
  switch (message) {
    case WM_CREATE:
      InheritUiCues(control, basics.cues);
      *result = 0;
      return true;
    case WM_SETFONT:
      basics.font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(control, nullptr, TRUE);
      *result = 0;
      return true;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(basics.font);
      return true;
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    default:
      return false;
  }
}

int FontHeightOf(HWND control, HGDIOBJ font) {
  HDC dc = GetDC(control);
  TEXTMETRICW metrics{};
  {
    const ScopedSelect selected(dc, font);
    GetTextMetricsW(dc, &metrics);
  }
  ReleaseDC(control, dc);
  return metrics.tmHeight;
}

int TextWidthOf(HWND control, HGDIOBJ font, std::wstring_view text) {
  HDC dc = GetDC(control);
  SIZE size{};
  {
    const ScopedSelect selected(dc, font);
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  }
  ReleaseDC(control, dc);
  return size.cx;
}

void NotifyParent(HWND control, WORD code) {
  const WPARAM wparam = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code);
  SendMessageW(GetParent(control), WM_COMMAND, wparam, reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParentOf(HWND control, NMHDR& header, UINT code) {
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header.code = code;
  return SendMessageW(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT NotifyParentOf(HWND control, UINT code) {
  NMHDR header{};
  return NotifyParentOf(control, header, code);
}

LRESULT SendCustomDraw(HWND control, NMCUSTOMDRAW& draw, DWORD stage) {
  draw.dwDrawStage = stage;
  return NotifyParentOf(control, draw.hdr, NM_CUSTOMDRAW);
}

std::wstring ControlText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

}  // namespace kp::ui
