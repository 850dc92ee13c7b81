// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's address bar: the location chooser across the top of the browser, listing the
// drives and the folders opened before, with the open folder selected. A location the user
// chooses there reaches the browser as the chooser's notification (OnWiringNotify) and opens.
#include <algorithm>

#include "klu/browser/browser_frame.h"
#include "klu/controls/theme/theme_manager.h"

BOOL CKluBrowser::CreateAddressBar() {
  m_wndAddress.SetThemed(m_bUseTheme);
  if (!m_wndAddress.Create(this, RECT{0, 0, 100, kAddressBarHeight}, kAddressComboId, 0)) return FALSE;
  m_wndAddress.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetMenuFont()), FALSE);
  m_wndAddress.AddDrives();
  return TRUE;
}

void CKluBrowser::UpdateAddressBar(IKluPath* location) {
  if (m_wndAddress.GetSafeHwnd() != nullptr) m_wndAddress.SelectPath(location);
}

int CKluBrowser::PlaceAddressBar(const RECT& client) {
  if (m_wndAddress.GetSafeHwnd() == nullptr) return client.top;
  // As high as the closed combo, so that no strip of the chooser's own background shows.
  RECT combo{};
  m_wndAddress.combo.GetWindowRect(&combo);
  const int height = combo.bottom > combo.top ? combo.bottom - combo.top : kAddressBarHeight;
  const int bottom = std::min<int>(client.bottom, client.top + height);
  m_wndAddress.SetWindowPos(nullptr, client.left, client.top, client.right - client.left, bottom - client.top,
                            SWP_NOZORDER | SWP_NOACTIVATE);
  return bottom;
}
