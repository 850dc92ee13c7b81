// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog class and its default window procedure.
#include "platform/gdi/draw.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/dialog_class.h"
#include "platform/ui/dialog/src/dialog_navigation.h"
#include "platform/ui/dialog/src/dialog_state.h"
#include "platform/ui/sysmetrics.h"

namespace kp::ui {

namespace {

// Messages whose answer is the dialog procedure's return value itself rather than
// DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

// Focus goes back to the control that had it last, else to the first tab stop; its text
// selection stays as it was.
void RestoreFocus(HWND dialog) {
  const auto state = FindDialogState(dialog);
  HWND target = state ? state->saved_focus : nullptr;
  if (target == nullptr || !IsChild(dialog, target)) target = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (target == nullptr || GetFocus() == target) return;
  SetFocus(target);
  UpdateDefaultButton(dialog, target);
}

void SaveFocus(HWND dialog) {
  const auto state = FindDialogState(dialog);
  HWND focus = GetFocus();
  if (state && focus != nullptr && IsChild(dialog, focus)) state->saved_focus = focus;
}

LRESULT EraseBackground(HWND dialog, HDC dc) {
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(dialog)));
  if (brush == nullptr) brush = GetSysColorBrush(COLOR_3DFACE);
  RECT client{};
  GetClientRect(dialog, &client);
  FillRect(dc, &client, brush);
  return TRUE;
}

LRESULT DefaultIdAnswer(HWND dialog) {
  const auto state = FindDialogState(dialog);
  if (!state || state->default_id == 0) return 0;
  return MAKELONG(state->default_id, DC_HASDEFID);
}

LRESULT SetDefaultId(HWND dialog, WPARAM id) {
  const auto state = FindDialogState(dialog);
  if (!state) return FALSE;
  state->default_id = static_cast<WORD>(id);
  HWND focus = GetFocus();
  UpdateDefaultButton(dialog, focus != nullptr && IsChild(dialog, focus) ? focus : nullptr);
  return TRUE;
}

void MoveFocus(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND target = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                    : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
  SetDialogFocus(dialog, target);
}

void RememberFont(HWND dialog, WPARAM font) {
  if (const auto state = FindDialogState(dialog)) state->font = reinterpret_cast<HFONT>(font);
}

LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return EraseBackground(dialog, reinterpret_cast<HDC>(wParam));
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        SaveFocus(dialog);
      } else {
        RestoreFocus(dialog);
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(dialog);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) SaveFocus(dialog);
      break;
    case WM_CLOSE:
      CancelDialog(dialog, true);
      return 0;
    case WM_NEXTDLGCTL:
      MoveFocus(dialog, wParam, lParam);
      return 0;
    case DM_GETDEFID:
      return DefaultIdAnswer(dialog);
    case DM_SETDEFID:
      return SetDefaultId(dialog, wParam);
    case WM_GETFONT: {
      const auto state = FindDialogState(dialog);
      return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    }
    case WM_SETFONT:
      RememberFont(dialog, wParam);
      return 0;
    case WM_NCDESTROY:
      DetachDialogState(dialog);
      break;
    default:
      break;
  }
  return DefWindowProcW(dialog, message, wParam, lParam);
}

bool RegisterDialogClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = DefDlgProcW;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = WC_DIALOG;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

bool EnsureDialogClasses() {
  static const bool registered = RegisterDialogClass();
  RegisterStandardControlClasses();  // a control that is missing fails on its own
  return registered;
}

}  // namespace kp::ui

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<LRESULT>(0, [&]() -> LRESULT {
    const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (procedure != nullptr) {
      const INT_PTR handled = procedure(hDlg, Msg, wParam, lParam);
      if (handled && kp::ui::AnswersDirectly(Msg)) return handled;
      if (handled) return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
    }
    return kp::ui::DefaultDialogMessage(hDlg, Msg, wParam, lParam);
  });
}
