// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/setup_page.h"

#include <string>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

// Routes the commands of a preferences page and gives pages small text helpers for their controls.
// OnCommand answers the defaults command itself; for a control's notice it runs the base handler,
// then OnControl, then the modified test. Options needs an existing record.
CKluCoordinator& CSetupPage::Options() { return *GetCoordinator(); }

BOOL CSetupPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == kDefaultsCommand) {
    ShowDefaults();
    Retest();
    return TRUE;
  }
  const BOOL handled = CPropertyPage::OnCommand(wParam, lParam);
  // A control's notice carries its window handle in lParam; menu and accelerator commands carry
  // zero.
  if (!m_bLoading && lParam != 0) {
    OnControl(id, HIWORD(wParam));
    Retest();
  }
  return handled;
}

namespace setup_controls {

std::wstring Text(HWND page, int id) {
  const HWND control = ::GetDlgItem(page, id);
  // One character more for the ending zero that GetWindowTextW writes; "abc" takes 4, and the
  // resize cuts it back to 3.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(::GetWindowTextW(control, text.data(), static_cast<int>(text.size())));
  return text;
}

void SetText(HWND page, int id, const std::wstring& text) { ::SetDlgItemTextW(page, id, text.c_str()); }

void AddComboText(HWND page, int id, const std::wstring& text) {
  ::SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool SameText(const std::wstring& a, const std::wstring& b) { return kp::EqualsNoCase(a, b); }

}  // namespace setup_controls
