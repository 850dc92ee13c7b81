// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager module's tab bar: the navigator, one or two browsers, the preview and information
// panels and the task list, laid out from the stored layout (or the default one), with each
// closed panel's place remembered so that it comes back there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "klu/shell/panels/master_tab_bar.h"

class CKluBrowser;
class CKluManagerReBar;

class CManagerTabBar : public CMasterTabBar {
 public:
  CManagerTabBar();
  // The Manager rebar goes with the bar.
  ~CManagerTabBar() override;

  // The key every Manager tab stores its layout under.
  static constexpr wchar_t kLayoutKey[] = L"Tabs\\0\\Manager";
  static constexpr int kLayoutVersion = 1;

  // A null key builds the default layout.
  void LoadLayout(const wchar_t* key) override;
  void SaveLayout(const wchar_t* key) override;
  // Navigator, preview, information, browser and tasks panels; null for other types.
  CPanelView* CreatePanelView(int type) override;
  void OnPanelViewRemoving(CPanelView* view, int index) override;
  // A file panel gone: the other one's menu button may show again.
  void OnPanelViewRemoved(CPanelView* view) override;
  void RefreshPanels() override;
  // The active browser, else the first one.
  void FocusSinglePanel() override;
  // The active browser's window, however many panels there are.
  HWND GetSinglePanelWindow() override;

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
  // Commands 10507, 10505 and 10508: one browser, two one above the other, two side by side.
  void SetSplitMode(int mode);
  // A second browser in the browser area, one above the other or side by side.
  CKluBrowser* OpenSecondBrowser(BOOL stacked);
  // Mode 0 with one browser, 1 with two one above the other, 2 with two side by side.
  void UpdateSplitMode();
  // Browser panels show their close buttons only while more than one is open.
  void UpdateBrowserCloseButtons();
  // The preview panel shows its menu button only while no information panel is open, and the
  // information panel only while no preview panel is: with both, each shows its own page.
  void UpdateFilePanelMenuButtons();
  // The main frame's tear-down: every view destroyed, the tree emptied.
  BOOL ClearPanels();

  // The browsers of the bar's browser panels, in creation order; none is owned here.
  void AddBrowser(CKluBrowser* browser);
  void OnBrowserDestroyed(CKluBrowser* browser);
  CKluBrowser* GetActiveBrowser() const { return m_pActiveBrowser; }
  // The rebar, when there is one, works for the active browser from then on.
  void SetActiveBrowser(CKluBrowser* browser);
  BOOL HasBrowserWindow(HWND window) const;
  CKluBrowser* FindOtherBrowser() const;
  const std::vector<CKluBrowser*>& Browsers() const { return m_browsers; }

  // The Manager rebar, shown in the rectangle of the host (the frame's panel for the active
  // module's rebar), working for the active browser or else the main window; its window.
  HWND CreateManagerRebar(const RECT& rect, CWnd* host);
  CKluManagerReBar* GetManagerRebar() const { return m_pReBar.get(); }
  // Forwarded to the rebar when it exists: the band of a tool bar layout (every one: -1) built
  // again from its stored layout, with a new icon size when asked; a band shown or hidden.
  void RebuildRebarBands(int bar, BOOL iconSizeChanged, int iconSizeMode);
  void ShowRebarBand(int bar, BOOL show);

 private:
  void BuildDefaultLayout();

  CPanelView* FindBrowserPanel(const CKluBrowser* browser) const;

  std::vector<CKluBrowser*> m_browsers;
  CKluBrowser* m_pActiveBrowser = nullptr;
  int m_nSplitMode = 0;
  std::unique_ptr<CKluManagerReBar> m_pReBar;
};
