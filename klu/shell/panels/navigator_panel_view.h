// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's navigator panel: a caption, the shared navigator window when the module tab
// set has one, and three tabs along the bottom that switch between the folder tree, the
// timeline and the favourites. The folder-tree mode last used is remembered across the tabs.
#pragma once

#include "klu/shell/panels/panel_view.h"

class CNavigatorPanelView : public CPanelView {
 public:
  // Modes 1 to 7 show the folder tree, 8 the timeline, 9 the favourites.
  static constexpr int kTimelineMode = 8;
  static constexpr int kFavouritesMode = 9;

  CNavigatorPanelView() : CPanelView(TRUE) {}

  // The shared navigator window moves into the panel and is shown there; it goes back to no
  // parent, hidden, when the panel ends. The module tab set owns it.
  void CreateContent() override;
  void DestroyContent() override;
  void CreateCaptionControls() override;
  RECT GetContentRect() const override;
  void OnTabSelected(int index) override;
  void LoadSettings(const wchar_t* key) override;
  void SaveSettings(const wchar_t* key) override;
  void ResetSettings() override;
  // The menu button, on the folder-tree tab only, lists the tree's roots, the shown one checked.
  void OnMenuButton() override;
  void UpdateMenuButton() override;

  // The navigator's mode and the folder-tree mode the first tab returns to.
  int GetMode() const { return m_nMode; }
  int GetTreeMode() const { return m_nTreeMode; }
  // The tab that shows the mode becomes the selected one; the menu button shows on the folder
  // tree's tab only, captioned with its root.
  void SyncTabs();
  // The navigator switched to the mode: the tabs follow it.
  void OnNavigatorModeChanged(int mode);

 private:
  int m_nTreeMode = 1;
  int m_nMode = 1;
  CWnd* m_pNavigator = nullptr;
};
