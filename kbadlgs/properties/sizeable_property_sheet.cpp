// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/sizeable_property_sheet.h"

#include "platform/ui/user.h"

IMPLEMENT_DYNCREATE(CKbaDlgsSizeablePropertyPage, CSizeablePropertyPage)

IMPLEMENT_DYNAMIC(CKbaDlgsSizeablePropertySheet, CModelessPropertySheet)

LRESULT CKbaDlgsSizeablePropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base handles the message first, so the page area below is measured after its own response
  // to the new size.
  const LRESULT result = CModelessPropertySheet::WindowProc(message, wParam, lParam);
  CPropertyPage* page = message == WM_SIZE ? GetActivePage() : nullptr;
  // No page for other messages, and an active page whose window does not exist yet is skipped.
  if (page && page->m_hWnd) {
    const RECT area = SheetPageArea(m_hWnd);
    ::SetWindowPos(page->m_hWnd, nullptr, 0, 0, area.right - area.left, area.bottom - area.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return result;
}
