// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/dialogs/sizeable_property_sheet.h"

#include "klu/controls/dialogs/sizeable_property_page.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

IMPLEMENT_DYNAMIC(CSizeablePropertySheet, CPropertySheet)

LRESULT CSizeablePropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE && m_hWnd) FitTabsAndPage(LOWORD(lParam), HIWORD(lParam));
  return result;
}

void CSizeablePropertySheet::FitTabsAndPage(int width, int height) {
  const auto tabs = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0));
  if (tabs) ::MoveWindow(tabs, 0, 0, width, height, TRUE);
  CPropertyPage* page = GetActivePage();
  if (!page || !page->m_hWnd) return;
  const RECT area = SheetPageArea(m_hWnd);
  ::MoveWindow(page->m_hWnd, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}
