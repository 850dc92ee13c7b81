// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/browser_rebar.h"

#include <algorithm>

#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/user.h"

namespace {

// A drop-down list that the user may also type a location into, with the command button at its
// right end; a child that clips its parts.
constexpr DWORD kDriveBoxStyle = WS_CHILD | WS_CLIPCHILDREN | kDriveComboEditable | kDriveComboCommandButton;
constexpr int kDriveBoxWidth = 135;

int ComboHeight() { return std::max(theThemeManager.GetDialogFontHeight() + 4, 20); }

}  // namespace

void CKluBrowserReBar::AddBandItems(Band& band) {
  m_wndDriveBox.SetThemed(TRUE);
  const RECT place{0, 0, kDriveBoxWidth, ComboHeight() + 2};
  if (!m_wndDriveBox.Create(&band.bar, place, kDriveBoxId, kDriveBoxStyle)) return;
  m_wndDriveBox.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetMenuFont()), FALSE);
  m_wndDriveBox.AddDrives();
  m_wndDriveBox.LoadHistory(registryKey);
  band.bar.AddWindow(m_wndDriveBox.GetSafeHwnd(), static_cast<int>(kDriveBoxId), 0, TRUE);
}

LRESULT CKluBrowserReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY && m_wndDriveBox.GetSafeHwnd() != nullptr) m_wndDriveBox.SaveHistory(registryKey);
  return CKluNavigationReBar::WindowProc(message, wParam, lParam);
}
