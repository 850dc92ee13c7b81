// SPDX-License-Identifier: GPL-3.0-or-later
// The one set of module tabs of the main frame: it creates the main bar, the full-screen bar and
// the rebar panel, opens a tab per module window (Manager, Editor, Vector editor, Viewer, RAW),
// activates tabs and remembers the order in which they were used, closes them, and lays the
// bars and the active module out in the frame, also in full screen. The main bar's tab control
// draws the tabs from this list and reports clicks back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "klu/browser/commands/manager_layout.h"
#include "klu/editor/editor_shell.h"
#include "klu/shell/panels/master_tab_bar.h"
#include "klu/shell/panels/panel_context_menu.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/viewer/viewer_shell.h"
#include "platform/ui/afx/afxwnd.h"

class CKluBrowser;
class CKluCoordinator;
class CKluEditor;
class CKluNavigator;
class CKluVectorEditor;
class CKluViewer;
class CMainBar;
class CMainFrame;
class CMainFSBar;
class CMainReBarPanel;
class CManagerTabBar;
class CSecondMonitorWnd;

// Private messages to the windows of a tab that loses or gains activation.
constexpr UINT WM_KLU_TABDEACTIVATED = 0x809F;
constexpr UINT WM_KLU_TABACTIVATED = 0x809E;

struct ModuleTab {
  enum Kind { kManager = 0, kEditor = 1, kVectorEditor = 2, kViewer = 3, kRaw = 4 };

  std::unique_ptr<CMasterTabBar> pBar;  // the tab's bar with its panels; owned
  HWND hReBar = nullptr;       // the module's rebar window, or null
  HWND hMainBarTool = nullptr;  // what the main bar shows for the tab (a RAW tab's tool window)
  wchar_t szFullText[260] = {};  // the document's full path or text
  wchar_t szCaption[260] = {};
  int nIcon = -1;
  int nKind = kManager;
};

// It hosts the panels' context menu while the frame lives, hears from the coordinator which
// browser became the active one, and shows the Manager's tool bars of the stored layouts.
class CModuleTabSet : public IPanelMenuHost,
                      public IManagerLayoutState,
                      public CToolBarLayoutsClient,
                      private CKluCoordinator::Events,
                      private IKluViewerShell,
                      private IKluEditorShell {
 public:
  CModuleTabSet();
  ~CModuleTabSet();

  // ---- The Manager's tool bars in each Manager tab's rebar (bodies in module_tab_toolbars.cpp) ----
  // Bar 0, 1 or both (-1) rebuilt from the stored layouts, or every band resized for the icon
  // size mode `argument2` when `argument1` is set; other bars are not the Manager's.
  void RefreshToolBar(int bar, int argument1, int argument2) override;
  // The band of bar 0 or 1 shown or hidden in every Manager tab.
  void ShowToolBar(int bar, BOOL show) override;
  // ---- End of the Manager's tool bars.

  // Creates the main bar, the full-screen bar and the rebar panel in the frame: 0 when the
  // frame has no window.
  BOOL Create(CMainFrame* frame, CKluCoordinator* coordinator);
  // Stores the Manager layout and the split mode, destroys the tab bars from the last to the
  // first, the navigator, then the bars.
  void Destroy();
  // Stores the Manager layout and the split mode, leaving the bars as they are.
  void SaveLayouts();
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
  // Each activates the tab it finds unless it is active already: by its bar; by the content
  // window of its bar's single panel or a window inside it.
  void ActivateTabOfBar(const CMasterTabBar* bar);
  void ActivateTabOfWindow(HWND window) override;
  // Activates (with force) the Manager tab whose bar holds the browser.
  void ActivateManagerTabOfBrowser(const CKluBrowser* browser);
  // Closes the tab when its bar agrees and it is not the Manager tab; then the most recently
  // used tab becomes active, and closing the last tab closes the frame.
  void CloseTab(int index);
  // Closes the tab of the bar (without a second-monitor window no other bar is hosted).
  void CloseTabOfWindow(const CMasterTabBar* bar);
  // Closes the tab whose bar's single panel holds the window (or a window inside it).
  void CloseTabOfWindow(HWND window) override;

  int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
  int GetActiveIndex() const { return m_nActive; }
  // -1 for an index outside the list.
  int GetTabKind(int index) const;
  int GetActiveKind() const { return GetTabKind(m_nActive); }
  int CountTabsOfKind(int kind) const;
  const ModuleTab& GetTab(int index) const { return *m_tabs[static_cast<size_t>(index)]; }
  // The index of the tab of the bar, -1 when none holds it.
  int FindTabOfBar(const CMasterTabBar* bar) const;
  // The tab whose bar's only panel holds the window; -1 for none or a null window.
  int FindTabOfWindow(HWND window) const;
  // Tab indices, the most recently activated first.
  const std::vector<int>& GetOrder() const { return m_order; }
  // The caption of a tab of the kind: the module's name.
  static void GetKindCaption(int kind, wchar_t* caption, size_t size);

  // The full text (tooltip) and the caption of a tab; nothing for a bad index.
  void SetTabTexts(int index, const wchar_t* fullText, const wchar_t* caption);
  // The same for the active tab when it is a Manager tab.
  void SetActiveManagerTabTexts(const wchar_t* fullText, const wchar_t* caption);
  // The document of a module's tab changed: the caption is the path's file name (the module's
  // name without a path, text 30417 for a new editor document), with "*" when modified.
  void SetTabTitleOfBar(const CMasterTabBar* bar, const wchar_t* path, BOOL modified);
  // The same for the tab whose bar's single panel holds the window.
  void SetTabFileName(HWND window, const wchar_t* path, BOOL modified) override;
  // The rebar panel, where the Vector editor puts its bar row.
  HWND GetBarHostWindow() const override;

  // The tabs of the RAW converter's windows: the index of the tab showing the converter window,
  // -1 when none does; its texts (FALSE without such a tab).
  int FindRawTab(HWND converter) const;
  BOOL SetRawTabTexts(HWND converter, const wchar_t* fullText, const wchar_t* caption);
  // A started converter whose window has not arrived yet.
  BOOL IsRawPending() const { return m_bRawPending; }
  void SetRawPending(BOOL pending) { m_bRawPending = pending; }

  // The Manager forwards: each acts on the active tab only when it is a Manager tab.
  CManagerTabBar* GetActiveManagerBar() const;
  CKluBrowser* GetActiveBrowser() const;
  HWND GetActiveBrowserWindow() const override;
  int GetActiveBrowserCount() const;
  int GetActiveSplitMode() const override;
  // Bit n set: the active Manager tab shows a panel of type n.
  uint32_t GetActivePanelTypesShown() const override;
  void SetActiveSplitMode(int mode) override;
  void FocusActiveBrowser();
  // The active Manager tab's browser, else the active module window.
  void FocusActiveView() override;
  // The active module's tab bar, when it holds more than one panel.
  void FocusTabBar() override;
  // With two browsers the other one gets the focus.
  void FocusOtherBrowser();
  // A second browser opened in the last split mode, or the other browser focused; null without
  // an active Manager tab.
  CKluBrowser* GetOrCreateBrowser();
  // The browser becomes the active one of its Manager tab: the tab's rebar works for it and,
  // while that tab is the active one, the Manager menu's commands go to it.
  void SetActiveBrowser(CKluBrowser* browser);
  // Every Manager tab forgets the browser.
  void OnBrowserDestroyed(CKluBrowser* browser);
  // The check mark of a panel command: whether the panel type is shown.
  void IsPanelShown(int panelType, CCmdUI* cmdUI) const;
  // Shows the panel type, or closes it when it is shown.
  void TogglePanel(int panelType);
  void ShowNextFilePage();
  // The panel and split commands of the Manager, and the opening of its focused item that a file
  // panel asks for; FALSE for other commands.
  BOOL OnManagerCommand(UINT command);
  // How a second browser joins a Manager tab: 1 one above the other, 2 side by side.
  int GetBrowseSplitMode() const { return m_nBrowseSplitMode; }

  // Places the rebar panel under the main bar, as high as the active tab's rebar (nothing in
  // full-screen mode 2), and the active tab's bar in the rest of the frame; with relayout the
  // bar lays its panels out again.
  void Layout(BOOL relayout = FALSE);
  // The frame was sized: the main bar across the top, then the rest.
  void RecalcLayout();
  // A rebar in the panel changed its height.
  void OnRebarHeightChange(const CMainReBarPanel* panel);
  void OnSettingsChanged();
  void OnExitSizeMove();
  // 0x8072 goes to the main bar's descendants, any other message to the main bar itself; then
  // every message goes to all descendants of every tab bar.
  void Broadcast(UINT message, WPARAM wParam, LPARAM lParam);
  // The frame moved to another monitor: every tab's panels repaint everything.
  void OnMonitorChanged();
  void RefreshMainBarButtons();
  // WM_KLU_LARGEICONS with the value to the rebar of every RAW and Vector editor tab that has one.
  void SendToolbarMessage(WPARAM appearance);
  // Where a newly made module puts its rebar.
  CMainReBarPanel* GetToolbarHost() const { return m_pToolbarHost; }
  // Gives the focus to the active tab bar's panel (its `FocusSinglePanel`); every tab bar's
  // drag ends here while the set exists.
  void FocusActiveTabBarPanel();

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

  // Full screen in the frame's mode: on entering, the bars move by the mode (0: both stay in the
  // frame; 1: the main bar goes into the hidden full-screen bar; 2: both do) and the frame is
  // laid out; on leaving both come back. The full-screen bar is shown top-most over the
  // monitor's top edge with its bars inside, without activation.
  void EnterFullScreen();
  void LeaveFullScreen();
  void LayoutFullScreenBar(BOOL redraw);
  void ShowFullScreenBar();
  void HideFullScreenBar();

  // Hosts a converter window of this process in a new RAW tab, which becomes active: the window
  // goes into the tab's panel, the tool window it names onto the main bar's tool place and its
  // rebar into the rebar panel. FALSE, with no tab, for no window or one a tab holds already.
  BOOL OpenRawTab(HWND converter);
  // Whether the thread of a hosted converter window holds the mouse captured.
  BOOL IsRawWindowCapturing() const;
  // The converter window going away closes its tab: it becomes a top-level window again (no
  // style, no parent) first, and the pending flag is cleared. Null: every RAW tab whose window
  // is gone closes, and the pending flag is cleared.
  void DetachRawWindow(HWND converter);
  // A RAW tab that closes hands the tool window and the rebar of a converter of another process
  // back to it, top-level and hidden, so that nothing of them stays in the frame's bars.
  void ReleaseRawBars(const ModuleTab& tab);

  // Module switches: the document of the active tab leaves it for another module. A file
  // handed over by a later start opens in a new editor tab (the vector editor for a page
  // document) or a new viewer tab.
  void ShowInManager(const wchar_t* path);
  void ShowActiveInManager() override;
  void ShowActiveInViewer(BOOL reuse) override;
  // A page document handed over (the publisher's publication) opens in the vector editor tab.
  BOOL OpenInVectorEditorTab(IUnknown* document) override;
  void ShowActiveInEditor();
  void ShowActiveInRawConverter();
  // The main bar's module buttons 1 to 4 (Manager, Viewer, Editor, RAW); nothing while a
  // started converter has not shown its window.
  void OnModuleButton(UINT button);
  CWnd* OpenInEditor(const wchar_t* path);
  CKluViewer* OpenInViewer(const wchar_t* path);
  // Whether a file handed over by a later start may open now: not while the frame is disabled
  // or an editor is busy.
  BOOL CanAcceptFile() const;

  // ---- The second-monitor window (bodies in second_monitor_toggle.cpp) ----
  // Closes the window when it is shown and its viewer agrees; otherwise, with more than one
  // monitor, opens it full screen on the second monitor (on the first when the frame lies
  // elsewhere) with a viewer of its own, showing the active browser's focused item.
  void ToggleSecondMonitor();
  BOOL IsSecondMonitorShown() const { return m_bSecondMonitor; }
  CSecondMonitorWnd* GetSecondMonitor() const { return m_pSecondMonitor; }
  // Each acts only while the window is shown: its viewer opens the item's file; it repaints;
  // its descendants update their commands.
  void ShowItemOnSecondMonitor(IUnknown* folder, KDAITEM item);
  void RedrawSecondMonitor();
  void UpdateSecondMonitorUI();
  // The window hides while the frame is minimized and comes back (without activation) after.
  void FollowFrameMinimized(BOOL minimized);

  CMainBar* GetMainBar() const { return m_pMainBar.get(); }
  CMainFSBar* GetFSBar() const { return m_pFSBar.get(); }
  CMainReBarPanel* GetReBarPanel() const { return m_pReBarPanel.get(); }
  CMainFrame* GetFrame() const { return m_pFrame; }
  CKluNavigator* GetNavigator() const { return m_pNavigator.get(); }

 private:
  // The viewer's hand-overs (viewer_hand_over.cpp).
  void OpenInEditor(HWND viewer, const wchar_t* path) override;
  void ShowInBrowser(HWND viewer, const wchar_t* path) override;
  BOOL CanEditFile(const wchar_t* path) override;
  void PrintFile(const wchar_t* path) override;
  void StartSlideShow(const wchar_t* path, BOOL showSettings) override;
  void ToggleFullScreen() override;
  void CloseViewerTab(HWND viewer) override;
  CMasterTabBar* BarOfViewer(HWND viewer) const;
  // A browser's thumbnails took the focus.
  void OnBrowserActivated(CWnd* browser, IUnknown* folder) override;
  // A browser's focused item changed: the second-monitor window follows it.
  void OnBrowserFocusChanged(CWnd* browser, IUnknown* folder, KDAITEM item) override;
  void CloseSecondMonitor();
  // Adds the tab with its bar (already created) and tells the tab control.
  int AddTab(std::unique_ptr<CMasterTabBar> bar, int kind);
  // Shows the new tab's bar and activates it.
  void ShowNewTab(int index);
  template <typename Bar, typename Module>
  Module* OpenSinglePanelTab(int kind, Module* (Bar::*createPanel)());
  void CreateNavigator();
  void DestroyNavigator();
  void TabsChanged();
  // The document of the active tab: a path (empty for none) or, for the Manager, its browser.
  std::wstring ActiveDocument() const;
  void ReplaceWithManager(CMasterTabBar* bar, BOOL close, const std::wstring& path);
  void ReplaceWithViewer(CMasterTabBar* bar, BOOL close, const std::wstring& path, CKluBrowser* browser, BOOL reuse);
  void ReplaceWithEditor(CMasterTabBar* bar, BOOL close, const std::wstring& path);
  void ReplaceWithRawConverter(CMasterTabBar* bar, BOOL close, const std::wstring& path, CKluBrowser* browser);
  // Runs a switch: the closing of `bar` (with `close`) and the opening elsewhere, as one.
  template <typename Open>
  void Replace(CMasterTabBar* bar, BOOL close, Open open);
  void RedrawTabs(UINT flags) const;
  int FullScreenMode() const;
  // Places the rebar panel and answers the height its rebar took.
  int PlaceReBarPanel(int width, int height);

  std::unique_ptr<CMainReBarPanel> m_pReBarPanel;
  CMainFrame* m_pFrame = nullptr;
  // How a second browser joins a Manager tab: 1 one above the other, 2 side by side; the last
  // split chosen.
  int m_nBrowseSplitMode = 1;
  std::unique_ptr<CKluNavigator> m_pNavigator;
  CKluCoordinator* m_pCoordinator = nullptr;
  std::vector<std::unique_ptr<ModuleTab>> m_tabs;
  std::vector<int> m_order;
  std::unique_ptr<CMainBar> m_pMainBar;
  std::unique_ptr<CMainFSBar> m_pFSBar;
  CSecondMonitorWnd* m_pSecondMonitor = nullptr;
  CMainReBarPanel* m_pToolbarHost = nullptr;
  int m_nTop = 0;
  int m_nActive = -1;
  BOOL m_bReplacing = FALSE;
  BOOL m_bLayoutBusy = FALSE;
  BOOL m_bCycling = FALSE;
  BOOL m_bRawPending = FALSE;
  int m_nCyclePos = 0;
  BOOL m_bSecondMonitor = FALSE;
  HHOOK m_hKeyboardHook = nullptr;
};

// The set of the main frame.
extern CModuleTabSet theModuleTabSet;
