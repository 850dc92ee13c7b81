// SPDX-License-Identifier: GPL-3.0-or-later
// How the tests work the slide show settings dialog through its controls: each control is found
// on whichever page holds it and handled as the user's click, typing or choice would be.
#pragma once

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace sheet_controls {

// The window of the dialog (or of one of its pages) that holds the control.
inline HWND WindowWith(HWND root, int id) {
  if (root == nullptr) return nullptr;
  if (::GetDlgItem(root, id) != nullptr) return root;
  for (HWND child = ::GetWindow(root, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (const HWND found = WindowWith(child, id)) return found;
  }
  return nullptr;
}

template <typename Page>
Page* PageWith(HWND dialog, int id) {
  return dynamic_cast<Page*>(CWnd::FromHandlePermanent(WindowWith(dialog, id)));
}

inline HWND Control(HWND dialog, int id) { return ::GetDlgItem(WindowWith(dialog, id), id); }
// A click on a check box, a radio button or a push button of whichever page holds it.
inline void Click(HWND dialog, int id) { ::SendDlgItemMessageW(WindowWith(dialog, id), id, BM_CLICK, 0, 0); }
inline bool IsChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(WindowWith(dialog, id), id) == BST_CHECKED; }
inline bool IsEnabled(HWND dialog, int id) { return ::IsWindowEnabled(Control(dialog, id)) != FALSE; }
inline std::wstring Text(HWND dialog, int id) { return ItemText(WindowWith(dialog, id), id); }
inline void Type(HWND dialog, int id, const wchar_t* text) { ::SetDlgItemTextW(WindowWith(dialog, id), id, text); }
// Chooses a combo's entry as the user's choice in its list would.
inline void Choose(HWND dialog, int id, int index) {
  const HWND page = WindowWith(dialog, id);
  ::SendDlgItemMessageW(page, id, CB_SETCURSEL, index, 0);
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

}  // namespace sheet_controls
