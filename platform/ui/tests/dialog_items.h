// SPDX-License-Identifier: GPL-3.0-or-later
// How the dialog tests read an item of an open dialog and press one of its buttons, as the
// user would by clicking it.
#pragma once

#include <cwchar>
#include <string>

#include "platform/ui/user.h"

// The item's text, up to 511 characters; empty when the dialog has no such item.
inline std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

// The message box that is the active window (every message box has the text item 0xFFFF), or
// null.
inline HWND ActiveMessageBox() {
  const HWND active = GetActiveWindow();
  return active != nullptr && GetDlgItem(active, 0xFFFF) != nullptr ? active : nullptr;
}

// The longest text among the children of a message box: its message.
inline std::wstring BoxText(HWND box) {
  std::wstring longest;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t line[1024] = {};
    ::GetWindowTextW(child, line, 1024);
    if (wcslen(line) > longest.size()) longest = line;
  }
  return longest;
}

// Posts the button's click to the dialog, so that it is handled once the test's code returns.
inline void Press(HWND dialog, int button) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }
