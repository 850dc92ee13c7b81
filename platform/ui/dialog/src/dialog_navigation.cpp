// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog keyboard interface: tab order, groups, arrows, Enter, Escape and mnemonics.
#include "platform/ui/dialog/src/dialog_navigation.h"

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/dialog_state.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
#include "platform/win/text.h"

namespace kp::ui {

namespace {

constexpr UINT kAnyPushButton = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;
constexpr UINT kLabelCodes = DLGC_STATIC | DLGC_BUTTON | DLGC_RADIOBUTTON | kAnyPushButton;

DWORD WindowStyle(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// Shown and enabled by its own style: a dialog that is still hidden (during WM_INITDIALOG)
// has the same tab order as when it shows.
bool Reachable(HWND window) { return (WindowStyle(window) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The controls of a dialog in z-order; a visible, enabled child with WS_EX_CONTROLPARENT (a
// DS_CONTROL panel) stands for its own controls.
void CollectItems(HWND parent, std::vector<HWND>& items) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const bool container = (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
    if (container && Reachable(child)) {
      CollectItems(child, items);
    } else {
      items.push_back(child);
    }
  }
}

std::vector<HWND> DialogItems(HWND dialog) {
  std::vector<HWND> items;
  CollectItems(dialog, items);
  return items;
}

// Position of `window` in `items`, or `missing` when it is not there.
ptrdiff_t IndexOf(const std::vector<HWND>& items, HWND window, ptrdiff_t missing) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == window) return static_cast<ptrdiff_t>(i);
  }
  return missing;
}

ptrdiff_t Wrap(ptrdiff_t index, ptrdiff_t count) { return ((index % count) + count) % count; }

void SetButtonType(HWND button, DWORD type) {
  const DWORD style = (WindowStyle(button) & ~BS_TYPEMASK) | type;
  SendMessageW(button, BM_SETSTYLE, style, TRUE);
}

// The default frame and the focus that activation brings back follow `control`.
void FollowFocus(HWND dialog, HWND control) {
  UpdateDefaultButton(dialog, control);
  if (const auto state = FindDialogState(dialog)) state->saved_focus = control;
}

// The item to send the default command for when Enter is pressed with `focus`.
void PressDefaultButton(HWND dialog, HWND focus) {
  HWND button = nullptr;
  int id = IDOK;
  if (focus != nullptr && focus != dialog && (DialogCode(focus) & DLGC_DEFPUSHBUTTON)) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    const LRESULT defid = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defid) == DC_HASDEFID) id = LOWORD(defid);
    button = GetDlgItem(dialog, id);
  }
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

wchar_t UpperCase(wchar_t character) {
  const std::wstring upper = kp::ToUpperSimple(std::wstring_view(&character, 1));
  return upper.size() == 1 ? upper[0] : character;
}

// The upper-cased character after the first single "&" of a label, 0 when there is none.
wchar_t Mnemonic(const std::wstring& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] != L'&') return UpperCase(text[i + 1]);
    ++i;
  }
  return 0;
}

bool HasMnemonic(HWND window, UINT code, wchar_t key) {
  if (!(code & kLabelCodes) || !Reachable(window)) return false;
  if ((code & DLGC_STATIC) && (WindowStyle(window) & SS_NOPREFIX)) return false;
  return Mnemonic(ControlText(window)) == key;
}

// A label moves the focus to the next control that is not a label; a push button is
// clicked; other buttons get the focus and are clicked; anything else gets the focus.
void ActivateMnemonic(HWND dialog, const std::vector<HWND>& items, size_t index, UINT code) {
  HWND window = items[index];
  if (code & DLGC_STATIC) {
    for (size_t step = 1; step < items.size(); ++step) {
      HWND next = items[(index + step) % items.size()];
      if (Reachable(next) && !(DialogCode(next) & DLGC_STATIC)) return SetDialogFocus(dialog, next);
    }
    return;
  }
  if (!(code & kAnyPushButton)) SetDialogFocus(dialog, window);
  if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON | kAnyPushButton)) SendMessageW(window, BM_CLICK, 0, 0);
}

bool HandleMnemonic(HWND dialog, HWND focus, wchar_t character) {
  const wchar_t key = UpperCase(character);
  const std::vector<HWND> items = DialogItems(dialog);
  const auto count = static_cast<ptrdiff_t>(items.size());
  const ptrdiff_t start = IndexOf(items, focus, -1);
  for (ptrdiff_t step = 1; step <= count; ++step) {
    const auto index = static_cast<size_t>(Wrap(start + step, count));
    const UINT code = DialogCode(items[index]);
    if (!HasMnemonic(items[index], code, key)) continue;
    ActivateMnemonic(dialog, items, index, code);
    return true;
  }
  return false;
}

bool HandleArrow(HWND dialog, HWND focus, bool previous) {
  HWND next = GetNextDlgGroupItem(dialog, focus, previous);
  if (next == nullptr || next == focus) return true;
  SetDialogFocus(dialog, next);
  const bool auto_radio = (WindowStyle(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
  if ((DialogCode(next) & DLGC_RADIOBUTTON) && auto_radio) SendMessageW(next, BM_CLICK, 0, 0);
  return true;
}

// The control the dialog keys move from: the focus where it is inside the dialog.
HWND FocusIn(HWND dialog, const MSG& msg) {
  HWND focus = GetFocus();
  return focus != nullptr && IsChild(dialog, focus) ? focus : msg.hwnd;
}

// TRUE when the dialog handled the key itself. What the key's target wants decides.
bool HandleKeyDown(HWND dialog, const MSG& msg) {
  const UINT code = DialogCode(msg.hwnd, &msg);
  if (code & DLGC_WANTMESSAGE) return false;
  const auto key = static_cast<int>(msg.wParam);
  switch (key) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      SetDialogFocus(dialog, GetNextDlgTabItem(dialog, FocusIn(dialog, msg), GetKeyState(VK_SHIFT) < 0));
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      return HandleArrow(dialog, FocusIn(dialog, msg), key == VK_LEFT || key == VK_UP);
    case VK_RETURN:
      PressDefaultButton(dialog, FocusIn(dialog, msg));
      return true;
    case VK_ESCAPE:
      CancelDialog(dialog, false);
      return true;
    default:
      return false;
  }
}

bool HandleChar(HWND dialog, const MSG& msg) {
  if (msg.message == WM_CHAR && (DialogCode(msg.hwnd, &msg) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) return false;
  return HandleMnemonic(dialog, msg.hwnd, static_cast<wchar_t>(msg.wParam));
}

bool HandledByDialog(HWND dialog, const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN: return HandleKeyDown(dialog, msg);
    case WM_CHAR:
    case WM_SYSCHAR: return HandleChar(dialog, msg);
    default: return false;
  }
}

// A left click gives the control under it the focus without the dialog's help; the default
// frame then follows it as it follows the keyboard interface.
bool TakesFocusByMouse(UINT message) { return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK; }

void DispatchFollowingFocus(HWND dialog, MSG& msg) {
  const UINT message = msg.message;
  HWND before = GetFocus();
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  if (!TakesFocusByMouse(message) || !IsWindow(dialog)) return;
  HWND focus = GetFocus();
  if (focus == before || focus == nullptr || !IsChild(dialog, focus)) return;
  FollowFocus(dialog, focus);
}

HWND NextTabItem(HWND dialog, HWND control, bool previous) {
  const std::vector<HWND> items = DialogItems(dialog);
  const auto count = static_cast<ptrdiff_t>(items.size());
  const ptrdiff_t start = IndexOf(items, control, previous ? count : -1);
  const ptrdiff_t direction = previous ? -1 : 1;
  for (ptrdiff_t step = 1; step <= count; ++step) {
    HWND window = items[static_cast<size_t>(Wrap(start + direction * step, count))];
    if (window == control) break;
    if ((WindowStyle(window) & WS_TABSTOP) && Reachable(window)) return window;
  }
  return control;
}

// The group of `index`: from the nearest WS_GROUP item at or before it to the next one.
HWND NextGroupItem(const std::vector<HWND>& items, ptrdiff_t index, bool previous) {
  const auto count = static_cast<ptrdiff_t>(items.size());
  ptrdiff_t first = index;
  while (first > 0 && !(WindowStyle(items[static_cast<size_t>(first)]) & WS_GROUP)) --first;
  ptrdiff_t end = index + 1;
  while (end < count && !(WindowStyle(items[static_cast<size_t>(end)]) & WS_GROUP)) ++end;
  const ptrdiff_t size = end - first;
  const ptrdiff_t direction = previous ? -1 : 1;
  for (ptrdiff_t step = 1; step < size; ++step) {
    HWND window = items[static_cast<size_t>(first + Wrap(index - first + direction * step, size))];
    if (Reachable(window)) return window;
  }
  return items[static_cast<size_t>(index)];
}

}  // namespace

UINT DialogCode(HWND control, const MSG* message) {
  const WPARAM key = message ? message->wParam : 0;
  return static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(message)));
}

void SetDialogFocus(HWND dialog, HWND control) {
  if (control == nullptr) return;
  if (DialogCode(control) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  FollowFocus(dialog, control);
}

void UpdateDefaultButton(HWND dialog, HWND focus) {
  const auto state = FindDialogState(dialog);
  const WORD default_id = state ? state->default_id : 0;
  const bool focus_is_push = focus != nullptr && (DialogCode(focus) & kAnyPushButton);
  HWND target = focus_is_push ? focus : (default_id != 0 ? GetDlgItem(dialog, default_id) : nullptr);
  for (HWND item : DialogItems(dialog)) {
    const UINT code = DialogCode(item);
    if ((code & DLGC_DEFPUSHBUTTON) && item != target) SetButtonType(item, BS_PUSHBUTTON);
    if ((code & DLGC_UNDEFPUSHBUTTON) && item == target) SetButtonType(item, BS_DEFPUSHBUTTON);
  }
}

void CancelDialog(HWND dialog, bool post) {
  HWND button = GetDlgItem(dialog, IDCANCEL);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  const WPARAM command = MAKELONG(IDCANCEL, BN_CLICKED);
  if (post) {
    PostMessageW(dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(button));
  } else {
    SendMessageW(dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(button));
  }
}

}  // namespace kp::ui

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&]() -> HWND {
    if (!IsWindow(hDlg)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    return kp::ui::NextTabItem(hDlg, hCtl, bPrevious != FALSE);
  });
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&]() -> HWND {
    if (!IsWindow(hDlg)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    const std::vector<HWND> items = kp::ui::DialogItems(hDlg);
    if (items.empty()) return nullptr;
    const ptrdiff_t index = kp::ui::IndexOf(items, hCtl, 0);
    return kp::ui::NextGroupItem(items, index, bPrevious != FALSE);
  });
}

BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    if (lpMsg == nullptr || hDlg == nullptr) return FALSE;
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
    if (!kp::ui::HandledByDialog(hDlg, *lpMsg)) kp::ui::DispatchFollowingFocus(hDlg, *lpMsg);
    return TRUE;
  });
}
