// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's information input panel below the thumbnails: it shows the focused photo's
// file while it is shown, and its next and previous requests move the browser's focus.
#include "klu/browser/browser_frame.h"

#include <algorithm>

#include "platform/ui/user.h"

// Keeps the panel window in step with m_bInfoInputPanel and with the item it is told to show.
// Layout cuts the panel's strip off the bottom of the rectangle it is given, so whatever is laid
// out afterwards gets only the rest. The window can be absent, so the methods that lay it out,
// fill it or focus it test its handle first.
BOOL CKluBrowser::CreateInfoInputPanel() {
  if (!m_wndInfoInputPanel.CreatePanel(this)) return FALSE;
  ::SetWindowLongW(m_wndInfoInputPanel.m_hWnd, GWL_STYLE,
                   ::GetWindowLongW(m_wndInfoInputPanel.m_hWnd, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  return TRUE;
}

// The reference is to the member itself and says nothing about whether the window could be made.
CInformationInputPanel& CKluBrowser::InfoInputPanel() {
  CreateHiddenBars();
  return m_wndInfoInputPanel;
}

void CKluBrowser::LayoutInfoInputPanel(RECT& rest) {
  const HWND panel = m_wndInfoInputPanel.GetSafeHwnd();
  if (panel == nullptr) return;
  if (!m_bInfoInputPanel) {
    ::ShowWindow(panel, SW_HIDE);
    return;
  }
  // With an ideal height of 200 and only 150 left, the panel takes 150 and the rest ends up empty
  // instead of negative.
  const int height = std::min<int>(m_wndInfoInputPanel.GetIdealHeight(), rest.bottom - rest.top);
  rest.bottom -= height;
  ::SetWindowPos(panel, nullptr, rest.left, rest.bottom, rest.right - rest.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// A hidden panel, a missing item or a path that cannot be got all clear the panel, so that it
// never keeps the file of an earlier photo.
void CKluBrowser::ShowItemInInfoPanel(KDAITEM item) {
  if (m_wndInfoInputPanel.GetSafeHwnd() == nullptr) return;
  kp::ComPtr<IKluPath> location;
  if (m_folder.HasFolder() && m_bInfoInputPanel && item != nullptr &&
      SUCCEEDED(m_folder.GetFolder()->GetItemPath(item, location.Put())) && location) {
    m_wndInfoInputPanel.SetFile(location.Get());
  } else {
    m_wndInfoInputPanel.ClearFile(1);
  }
}

void CKluBrowser::ClearInfoInputPanel() {
  if (m_wndInfoInputPanel.GetSafeHwnd() != nullptr) m_wndInfoInputPanel.ClearFile(1);
}

void CKluBrowser::FocusInfoInputPanel() {
  // A text field in use keeps the keyboard, or the user's typing would be cut off.
  if (!m_bInfoInputPanel || IsTextInputActive() || m_wndInfoInputPanel.GetSafeHwnd() == nullptr) return;
  // The title takes the typing when the photo has one to edit.
  const HWND title = ::GetDlgItem(m_wndInfoInputPanel.m_hWnd, CInformationInputPanel::kTitleId);
  ::SetFocus(title != nullptr && ::IsWindowEnabled(title) ? title : m_wndInfoInputPanel.m_hWnd);
}

bool CKluBrowser::InfoInputPanelHasKeyboard() const {
  const HWND panel = m_wndInfoInputPanel.GetSafeHwnd();
  const HWND focus = ::GetFocus();
  // IsChild covers descendants at any depth, so an edit field nested in the panel counts too.
  return panel != nullptr && focus != nullptr && (focus == panel || ::IsChild(panel, focus));
}
