// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/dialogs/sizeable_property_page.h"

#include "platform/ui/notify.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"

// Fits a property page to its sheet on activation: OnNotify catches PSN_SETACTIVE, asks
// SheetPageArea for the room there is and moves the page into it before the base class sees the
// notification.
IMPLEMENT_DYNCREATE(CSizeablePropertyPage, CPropertyPage)

namespace {

bool IsWizardSheet(HWND sheet) {
  // Only a window with a permanent object can be asked for its kind; any other counts as no
  // wizard.
  CWnd* window = CWnd::FromHandlePermanent(sheet);
  if (!window || !window->IsKindOf(RUNTIME_CLASS(CPropertySheet))) return false;
  return static_cast<CPropertySheet*>(window)->IsWizard() != FALSE;
}

}  // namespace

RECT SheetPageArea(HWND sheet) {
  RECT area{};
  ::GetClientRect(sheet, &area);
  const auto tabs = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  // With FALSE, the message shrinks the rectangle in place from the tab control's window area to
  // its display area.
  if (tabs && !IsWizardSheet(sheet)) ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  return area;
}

BOOL CSizeablePropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == PSN_SETACTIVE && m_hWnd && ::GetParent(m_hWnd)) {
    const RECT area = SheetPageArea(header->hwndFrom);
    ::MoveWindow(m_hWnd, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}
