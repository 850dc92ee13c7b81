// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager module's tab bar: the navigator, one or two browsers, the preview and information
// panels and the task list, laid out from the stored layout (or the default one), with each
// closed panel's place remembered so that it comes back there.
#pragma once

#include <string>

#include "klu/shell/panels/master_tab_bar.h"

class CManagerTabBar : public CMasterTabBar {
 public:
  // The key every Manager tab stores its layout under.
  static constexpr wchar_t kLayoutKey[] = L"Tabs\\0\\Manager";
  static constexpr int kLayoutVersion = 1;

  void LoadLayout(const wchar_t* key) override;
  void SaveLayout(const wchar_t* key) override;
  // Navigator, preview, information, browser and tasks panels; null for other types.
  CPanelView* CreatePanelView(int type) override;
  void OnPanelRemoved(CPanelView* view) override;
  void RememberPanelPosition(CPanelView* view, int index) override;
  void RefreshPanels() override;

  // The remembered position key of a type, empty for types without one.
  static std::wstring GetPositionKey(int type);
  static PanelDockInfo LoadPanelPosition(int type);

  // Creates, resets and inserts a panel of the type at its remembered position.
  void ShowPanelOfType(int type);
  void ClosePanelOfType(int type);
  // With exactly one of the preview and information panels, that one shows its next page.
  void ShowNextFilePage();
  // Browser panels inside the browser area (0 without one).
  int GetBrowsePanelCount();
  int GetSplitMode() const { return m_nSplitMode; }
  // Mode 0 with one browser, 1 with two one above the other, 2 with two side by side.
  void UpdateSplitMode();
  // Browser panels show their close buttons only while more than one is open.
  void UpdateBrowserCloseButtons();
  // The main frame's tear-down: every view destroyed, the tree emptied.
  BOOL ClearPanels();

 private:
  void BuildDefaultLayout();

  int m_nSplitMode = 0;
};
