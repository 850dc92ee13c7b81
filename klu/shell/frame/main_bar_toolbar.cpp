// SPDX-License-Identifier: GPL-3.0-or-later
// The main bar's tool bar: its stored layout and the drop-downs of its full-screen and messages
// buttons.
#include "klu/browser/buttons/combo_button.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/toolbars/toolbar_layouts.h"

namespace {

int FullScreenDropDown(HWND button, void* bar) {
  static_cast<CMainBar*>(bar)->ShowFullScreenMenu(button);
  return 1;
}

int NewsDropDown(HWND button, void* bar) {
  static_cast<CMainBar*>(bar)->ShowNewsMenu(button);
  return 1;
}

}  // namespace

void CMainBar::RefreshToolBar() {
  if (m_toolBar.GetSafeHwnd() == nullptr) return;
  // The layouts are read once, by the first bar that shows one.
  theToolBarLayouts.Init();
  theToolBarLayouts.ApplyTo(&m_toolBar);
  if (CComboButton* fullScreen = m_toolBar.GetComboButton(static_cast<int>(kSwitchFullScreenCommand))) {
    fullScreen->SetDropDownCallback(FullScreenDropDown, this);
  }
  if (CThemeToolBarButton* news = m_toolBar.GetToolButton(kMessagesCommand)) news->SetDrawCallback(NewsDropDown, this);
  m_toolBar.FitStretchItem();
}
