// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/drive_combo/drive_combo_edit.h"

#include "klu/controls/drive_combo/drive_combo_ctl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

bool CDriveComboEditCtl::HandleKey(WPARAM key) {
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  cancelled = key == VK_ESCAPE;
  combo->SetFocus();  // the focus loss commits
  return true;
}

BOOL CDriveComboEditCtl::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && HandleKey(msg->wParam)) return TRUE;
  return CThemeEdit::PreTranslateMessage(msg);
}

LRESULT CDriveComboEditCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // In a dialog the keys would otherwise press its default and cancel buttons.
    case WM_GETDLGCODE: return CThemeEdit::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (HandleKey(wParam)) return 0;
      break;
    case WM_CHAR:
      if (wParam == L'\r' || wParam == 0x1B) return 0;  // no beep for the keys handled above
      break;
    case WM_KILLFOCUS: {
      const LRESULT result = CThemeEdit::WindowProc(message, wParam, lParam);
      if (!beingDestroyed) combo->CommitEdit();
      return result;
    }
    default: break;
  }
  return CThemeEdit::WindowProc(message, wParam, lParam);
}
