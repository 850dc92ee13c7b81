// SPDX-License-Identifier: GPL-3.0-or-later
// What the preference pages share: the defaults command the sheet hands to the active page,
// and their controls read and set by id (check boxes, radio groups, the selections of lists),
// once over window handles and once over the page objects.
#pragma once

#include <initializer_list>
#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/float_spin.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

// Sent to the active page as WM_COMMAND: put the defaults into the controls, commit nothing.
constexpr int kPreferencesDefaultsCommand = 1010;

// The pictures of the pages' picture buttons (a folder for Browse, a token list for the text
// templates), drawn over a light grey that stands for the button's face.
constexpr UINT kBrowseBitmap = 4019, kTemplateBitmap = 4045;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);

// The button `id` of the page drawn with the picture; false when the page has no such button.
inline bool AttachPictureButton(CKBitmapButton& button, CWnd* page, int id, UINT bitmap) {
  if (!button.SubclassDlgItem(id, page)) return false;
  button.SetBitmaps(bitmap, kBitmapMask, FALSE, FALSE);
  return true;
}
// The edit `id` of the page as a spin field from `minimum` to `maximum` in steps of `step`,
// its value shown in `format`.
inline void AttachSpinField(CSpinEdit& field, CWnd* page, int id, float minimum, float maximum, float step,
                            const wchar_t* format) {
  field.SubclassDlgItem(id, page);
  field.Setup(minimum, maximum, step, 0, FALSE, FALSE, FALSE);
  field.SetFormat(format);
}

namespace setup_controls {
inline bool Checked(HWND page, int id) { return ::IsDlgButtonChecked(page, id) == BST_CHECKED; }
inline void Check(HWND page, int id, bool on) { ::CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
inline int ComboIndex(HWND page, int id) {
  return static_cast<int>(::SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}
inline void SetComboIndex(HWND page, int id, int index) {
  ::SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
}  // namespace setup_controls

inline BOOL IsPageChecked(CWnd* page, int id) { return setup_controls::Checked(page->m_hWnd, id) ? TRUE : FALSE; }
inline void SetPageChecked(CWnd* page, int id, BOOL on) { setup_controls::Check(page->m_hWnd, id, on != FALSE); }
// The index of the checked button of a radio group given in index order; -1 when none is.
inline int PageRadioIndex(CWnd* page, std::initializer_list<int> ids) {
  int index = 0;
  for (const int id : ids) {
    if (IsPageChecked(page, id)) return index;
    ++index;
  }
  return -1;
}
inline void SetPageRadioIndex(CWnd* page, std::initializer_list<int> ids, int chosen) {
  int index = 0;
  for (const int id : ids) SetPageChecked(page, id, index++ == chosen);
}
inline int PageComboIndex(CWnd* page, int id) { return setup_controls::ComboIndex(page->m_hWnd, id); }
inline void SetPageComboIndex(CWnd* page, int id, int index) { setup_controls::SetComboIndex(page->m_hWnd, id, index); }
inline void ShowPageItem(CWnd* page, int id, BOOL show) {
  ::ShowWindow(::GetDlgItem(page->m_hWnd, id), show ? SW_SHOW : SW_HIDE);
}
