// SPDX-License-Identifier: GPL-3.0-or-later
// The one set of module tabs of the main frame: it creates the main bar and the rebar panel,
// opens a tab per module window (Manager, Editor, Vector editor, Viewer), activates tabs and
// remembers the order in which they were used, closes them, and lays the bars and the active
// module out in the frame. The main bar's tab control draws the tabs from this list and reports
// clicks back.
#pragma once

#include <memory>
#include <vector>

#include "klu/shell/panels/master_tab_bar.h"
#include "platform/ui/afx/afxwnd.h"

class CKluBrowser;
class CKluCoordinator;
class CKluEditor;
class CKluVectorEditor;
class CKluViewer;
class CMainBar;
class CMainFrame;
class CMainFSBar;
class CMainReBarPanel;
class CManagerTabBar;

// Private messages to the windows of a tab that loses or gains activation.
constexpr UINT WM_KLU_TABDEACTIVATED = 0x809F;
constexpr UINT WM_KLU_TABACTIVATED = 0x809E;

struct ModuleTab {
  enum Kind { kManager = 0, kEditor = 1, kVectorEditor = 2, kViewer = 3, kRaw = 4 };

  std::unique_ptr<CMasterTabBar> pBar;  // the tab's bar with its panels; owned
  HWND hReBar = nullptr;       // the module's rebar window, or null
  HWND hMainBarTool = nullptr;  // the window the main bar shows for the tab, or null
  wchar_t szFullText[260] = {};
  wchar_t szCaption[260] = {};
  int nIcon = -1;
  int nKind = kManager;
};

class CModuleTabSet {
 public:
  CModuleTabSet();
  ~CModuleTabSet();

  // Creates the main bar and the rebar panel in the frame: 0 when the frame has no window.
  BOOL Create(CMainFrame* frame, CKluCoordinator* coordinator);
  // Stores the Manager layouts, destroys the tab bars from the last to the first, then the bars.
  void Destroy();
  // Every bar may close; the bars are told that the application closes first.
  BOOL CanCloseAll();

  // Each opens a tab of its kind, activates it and answers its module window (null when the
  // window could not be made).
  CKluBrowser* OpenManagerTab();
  CKluEditor* OpenEditorTab();
  CKluVectorEditor* OpenVectorEditorTab();
  CKluViewer* OpenViewerTab();

  // Makes the tab active (with force also when it is already); nothing for a bad index.
  void Activate(int index, BOOL force);
  // Closes the tab when it is not the Manager tab; closing the last tab closes the frame.
  void CloseTab(int index);

  int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
  int GetActiveIndex() const { return m_nActive; }
  // -1 for an index outside the list.
  int GetTabKind(int index) const;
  int GetActiveKind() const { return GetTabKind(m_nActive); }
  int CountTabsOfKind(int kind) const;
  const ModuleTab& GetTab(int index) const { return *m_tabs[static_cast<size_t>(index)]; }
  // Tab indices, the most recently activated first.
  const std::vector<int>& GetOrder() const { return m_order; }
  CKluBrowser* GetActiveBrowser() const;
  // The bar of the active Manager tab, or null.
  CManagerTabBar* GetActiveManagerBar() const;
  // The panel and split commands of the Manager; FALSE for other commands.
  BOOL OnManagerCommand(UINT command);
  // The caption of a tab of the kind: the module's name.
  static void GetKindCaption(int kind, wchar_t* caption, size_t size);

  // Places the main bar across the top, the rebar panel below it and the active module window
  // in the rest of the frame's client area.
  void Layout();
  // Sends the message to the main bar and its descendants and to every module window and its
  // descendants.
  void Broadcast(UINT message, WPARAM wParam, LPARAM lParam);
  // Gives the focus to the active module window.
  void FocusActive();

  // The keys of the tabs, from the thread's keyboard hook: while Ctrl is held, Tab and
  // Shift+Tab walk the tabs in most-recently-used order and releasing Ctrl activates the one
  // reached (the release itself goes on); Ctrl+F4 closes the active tab; F11, Ctrl+F11 and F12
  // switch full screen in modes 0, 1 and 2. Bit 31 of the flags marks a release. 1 when the key
  // was used (nothing but the full-screen keys with fewer than two tabs, nothing with a disabled
  // frame).
  int HandleKey(UINT key, LPARAM flags);
  // Ends a Ctrl+Tab walk without activating anything.
  void EndCycling();
  BOOL IsCycling() const { return m_bCycling; }

  // Full screen: on entering, the bars move by the mode (0: both stay in the frame; 1: the main
  // bar goes into the hidden full-screen bar; 2: both do) and the frame is laid out; on leaving
  // both come back. Showing the full-screen bar puts it top-most over the monitor's top edge
  // with its bars inside, without activation.
  void PlaceFullScreenBars(int mode, BOOL on);
  void ShowFullScreenBar(int mode);
  void HideFullScreenBar();

  CMainBar* GetMainBar() const { return m_pMainBar.get(); }
  CMainFSBar* GetFSBar() const { return m_pFSBar.get(); }
  CMainFrame* GetFrame() const { return m_pFrame; }

 private:
  // Adds the tab with its bar (already created) and activates it.
  void AddTab(std::unique_ptr<CMasterTabBar> bar, int kind);
  template <typename Bar, typename Module>
  Module* OpenSinglePanelTab(int kind, Module* (Bar::*createPanel)());
  void TabsChanged();

  CMainFrame* m_pFrame = nullptr;
  CKluCoordinator* m_pCoordinator = nullptr;
  std::unique_ptr<CMainBar> m_pMainBar;
  std::unique_ptr<CMainReBarPanel> m_pReBarPanel;
  std::unique_ptr<CMainFSBar> m_pFSBar;
  std::vector<std::unique_ptr<ModuleTab>> m_tabs;
  std::vector<int> m_order;
  int m_nTop = 0;
  int m_nActive = -1;
  BOOL m_bLayoutBusy = FALSE;
  BOOL m_bCycling = FALSE;
  int m_nCyclePos = 0;
  HHOOK m_hKeyboardHook = nullptr;
  // How a second browser joins a Manager tab: 1 side by side, 2 stacked; the last split chosen.
  int m_nBrowseSplitMode = 1;
};

// The set of the main frame.
extern CModuleTabSet theModuleTabSet;
