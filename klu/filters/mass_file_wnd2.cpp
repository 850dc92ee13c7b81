// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/mass_file_wnd2.h"

#include "klu/controls/batch/mass_file_wnd.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

// Hosts a thumbnail list and one button in a child window and passes the list's notifications
// straight on to the parent window. The constructor settles the thumbnail width, which Create
// needs to size the list items. A button press deletes the current item, and once the list is
// empty the parent dialog is cancelled. Both children are placed again when the window changes
// size.
CMassFileWnd2::CMassFileWnd2() {
  if (CKluCoordinator* coordinator = GetCoordinator()) thumbWidth_ = coordinator->GetThumbSizeX();
}

BOOL CMassFileWnd2::Create(CWnd* dialog, const RECT& rect, UINT listId) {
  if (!RegisterControlClass(L"KDA_WND_MASSFILE", CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE))) return FALSE;
  if (!CreateEx(0, L"KDA_WND_MASSFILE", L"MassFile", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, dialog->m_hWnd, nullptr)) {
    return FALSE;
  }
  RECT listRect{}, buttonRect{};
  GetMassFileLayout(*this, &listRect, &buttonRect);
  list_.scrollBarWidth = 14;
  list_.SetViewMode(kExtListGrid);
  // The height is three quarters of the width, rounded, plus 8: a width of 160 gives 120 + 8 =
  // 128.
  list_.SetItemSize(thumbWidth_, static_cast<int>(thumbWidth_ * 0.75 + 0.5) + 8);
  list_.EnableKeyboardFocus(TRUE);
  list_.box43 = TRUE;
  list_.thumbnails = TRUE;
  list_.Create(listRect, this, listId, TRUE);
  const std::wstring caption = LoadText(kRemoveCaption);
  remove_.Create(caption.c_str(), WS_CHILD | WS_VISIBLE, buttonRect, this, kRemoveId);
  remove_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  return TRUE;
}

LRESULT CMassFileWnd2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) != kRemoveId) break;
      // GetCurSel is negative when nothing is selected; the test for an empty list still runs
      // then.
      if (list_.GetCurSel() >= 0) list_.DeleteItem(list_.GetCurSel(), TRUE, TRUE, TRUE);
      if (list_.GetItemCount() == 0) {
        // Through the dialog's own Cancel, which also stops its work.
        if (dynamic_cast<CDialog*>(GetParent()) != nullptr) GetParent()->SendMessage(WM_COMMAND, IDCANCEL, 0);
      }
      return 0;
    case WM_EXTLIST_NOTIFY:
      return ::SendMessageW(::GetParent(m_hWnd), message, wParam, lParam);
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // WM_SIZE can arrive while CreateEx is still running, before the children have windows, so
      // both handles are tested first.
      if (list_.m_hWnd != nullptr && remove_.m_hWnd != nullptr) PlaceMassFileChildren(*this, list_.m_hWnd, remove_.m_hWnd);
      return result;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
