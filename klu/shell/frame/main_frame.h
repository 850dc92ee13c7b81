// SPDX-License-Identifier: GPL-3.0-or-later
// The single top-level window of the main program. It hosts the module tab set (the main
// bar with the module tabs, the rebar panel and the module window of the active tab), registers
// the window classes the rest of the program creates windows from, keeps a minimum size once it
// was placed, restores and stores its placement, tells the modules when it is activated or the
// options changed, watches the programs it starts, and runs the close and destroy sequences of
// the whole user interface.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "klu/acquire/scan_delivery.h"
#include "klu/utils/twain_helper.h"
#include "klu/shell/messages/journal_watch_window.h"
#include "klu/shell/pane_paths.h"
#include "platform/ui/afx/afxframe.h"

class CKLUCommWindow;
class CKluBrowser;
class CKluCoordinator;
class CKluEditor;
class CKluVectorEditor;
class CKluViewer;
class CRawConverterLink;
class CManagerTabBar;

// Private messages of the frame.
constexpr UINT WM_KLU_FRAMEACTIVATION = 0x8072;  // wParam: the new activation state
constexpr UINT WM_KLU_NCMETRICSCHANGED = 0x8073;
constexpr UINT WM_KLU_EXCHANGESLOT = 0x8078;   // wParam: where to write the slot's address
constexpr UINT WM_KLU_FULLSCREEN = 0x80A4;     // wParam: 1 entering, 0 leaving; lParam: the mode

class CMainFrame : public CFrameWnd, public IPanePathCarrier {
 public:
  // Commands the frame handles itself.
  static constexpr UINT kPreferencesCommand = 10530;
  static constexpr UINT kDefaultSettingsCommand = 10531;
  static constexpr UINT kMonitorCalibrationCommand = 10533;
  static constexpr UINT kPresetManagerCommand = 10535;
  static constexpr UINT kImportSettingsCommand = 10532;
  static constexpr UINT kExportSettingsCommand = 10534;
  static constexpr UINT kSupportCommand = 10521;
  static constexpr UINT kCustomizeCommand = 10510;
  static constexpr UINT kAboutCommand = 10517;
  static constexpr UINT kToggleTreeModeCommand = 10541;
  // Diagnostic: opens the journal watch window, or brings it forward when it is open.
  static constexpr UINT kJournalWatchCommand = 43950;

  // The minimum size of the frame once it was placed.
  static constexpr int kMinWidth = 640;
  static constexpr int kMinHeight = 480;
  static constexpr size_t kWatchSlots = 16;

  CMainFrame();
  ~CMainFrame() override;

  // Creates the (hidden) window with the module tab set attached to the options record.
  BOOL LoadFrame(CKluCoordinator* coordinator);
  // The start path, cut to 259 characters.
  void SetStartPath(const wchar_t* path);
  // The window text: the application's title followed by " x64".
  void SetCaption();
  // First show after creation: opens the first module by the start mode, restores the stored
  // placement and, for an editor start, opens the path in the editor.
  void ShowInitial(const wchar_t* path);
  // Keeps the process handle until the process ends; FALSE when every slot is taken (the
  // caller keeps the handle).
  BOOL WatchProcess(HANDLE process);
  void RedrawAll();
  BOOL IsPlaced() const { return m_bPlaced; }
  // The class of the fault that ended the last run (0: none), once: the start notices it.
  int TakeLastRunFault() { return std::exchange(m_nLastRunFault, 0); }

  // Full screen: the frame covers its monitor without caption and border, top-most while
  // active. Mode 0 keeps the bars in the frame, mode 1 moves the main bar and mode 2 both bars
  // into the full-screen bar, which the auto-hide timer shows while the mouse touches the top
  // edge. With `start`, the placement stored at the last exit stays and the window is shown at
  // the end. Entering while on re-enters in the current mode.
  void EnterFullScreen(BOOL start);
  void LeaveFullScreen();
  // Leaves when on, else enters in the current mode.
  void SwitchFullScreen();
  // Leaves when full screen is on in that mode, else enters in it.
  void ToggleFullScreen(int mode);
  BOOL IsFullScreen() const { return m_bFullScreen; }
  // The last activation state told to the modules (active until the first change is seen).
  BOOL IsActive() const { return m_bActive; }
  // The display went away under the running program: stores what the frame stores when it is
  // destroyed (its placement, full screen, the Manager layout and the split mode), leaving every
  // window as it is.
  void KeepStateWithoutDisplay();
  int GetFullScreenMode() const { return m_nFullScreenMode; }
  // A removable volume was connected: when forced or while the option to be told is on, the
  // Manager tab (with the flag) and the frame come forward. FALSE when nothing was offered.
  BOOL OnRemovableVolume(const wchar_t* root, BOOL switchToManager, BOOL force);
  // The application's hold on connected volumes' import offers: work run through it runs while
  // no volume offers an import, and not at all while one is open. Without a gate it just runs.
  using VolumeOfferGate = std::function<void(const std::function<void()>& work)>;
  void SetVolumeOfferGate(VolumeOfferGate gate) { m_volumeOfferGate = std::move(gate); }
  void WhileVolumeOffersWait(const std::function<void()>& work) const {
    if (m_volumeOfferGate) {
      m_volumeOfferGate(work);
    } else {
      work();
    }
  }

  // Workspaces, named layouts of the Manager: saves the active Manager's layout under a name the
  // user gives, deletes the one the user chooses, switches to the workspace of a command
  // (nothing beyond the list), returns to the default layout. A switch carries the browser panes'
  // folders over.
  void SaveWorkspaceAs();
  void DeleteWorkspace();
  void LoadWorkspace(UINT command);
  void ResetWorkspace();
  BOOL IsCollectingPanePaths() const override { return m_bCollectPanePaths; }
  BOOL IsRestoringPanePaths() const override { return m_bRestorePanePaths; }
  void AddPanePath(IKluPath* path) override { m_panePaths.Add(path); }
  void TakePanePath(IKluPath** out) override { m_panePaths.Take(out); }
  void ReleasePanePaths() { m_panePaths.ReleaseAll(); }
  // A menu that holds the workspace marker lists the stored workspaces, then every item
  // gets its state.
  void OnInitMenuPopup(HMENU hPopupMenu, UINT nIndex, BOOL bSysMenu) override;
  // The workspaces' delete command is available only while workspaces are stored; the close
  // command always is.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  BOOL IsFullScreenMode(int mode) const { return m_bFullScreen && m_nFullScreenMode == mode; }
  // The timer of the auto-hide check while full screen is on (0 when off).
  UINT_PTR GetFullScreenTimer() const { return m_nFullScreenTimer; }

  // Module opening: each answers the module window that received the file, or null. A null or
  // empty path opens the module without a file; `source` is the browser that asked.
  static constexpr int kMaxEditorTabs = 16;
  // A new editor tab; refused with an error box while 16 editor tabs are open.
  CKluEditor* OpenInNewEditorTab(const wchar_t* path, CKluBrowser* source);
  // The first editor that is idle and without unsaved changes takes the file, else a new tab.
  CKluEditor* OpenInEditor(const wchar_t* path, CKluBrowser* source);
  CKluVectorEditor* OpenInVectorEditorTab(const wchar_t* path);
  // The known vector editor while it is enabled, else a new tab.
  CKluVectorEditor* OpenInVectorEditor(const wchar_t* path);
  // Switches the start mode to the editor, then opens the file in the vector editor or the
  // editor by its type (a text that names no path: an empty editor).
  CWnd* OpenPathInEditor(const wchar_t* path);
  // The viewer's edit command: a new tab of the module that loads the file, which then gets
  // command 10256; null for files neither editor loads.
  CWnd* EditFileFromViewer(const wchar_t* path);
  BOOL CanEditFile(const wchar_t* path) const;
  // With a browser the viewer shows the browser's list from its focused item, else the file's folder.
  CKluViewer* OpenInViewerTab(const wchar_t* path, CKluBrowser* browser = nullptr);
  // With `reuse`, the first viewer (not the second-monitor one) shows the file or the browser's list.
  CKluViewer* OpenInViewer(const wchar_t* path, CKluBrowser* browser, BOOL reuse);
  // One full-screen viewer at a time: a running one closes before the new one starts. The show
  // lists every kind of file with `allKinds` and runs its settings sheet first with `showSettings`.
  BOOL ShowFullScreenViewer(CKluBrowser* browser, BOOL allKinds, BOOL showSettings);
  // A new slide-show window on the file, first running its settings sheet with `showSettings`.
  BOOL StartSlideShow(const wchar_t* path, BOOL showSettings);
  void ForgetFullScreenViewer() { m_pFullScreenViewer = nullptr; }
  CKluViewer* GetFullScreenViewer() const { return m_pFullScreenViewer; }

  // The RAW converter: started on one file (or, with a browser, on its selection); nonzero
  // when the program was started.
  BOOL StartRawConverter(const wchar_t* path, CKluBrowser* browser);
  // The converter on a browser's photos, naming the focused one when `focus` is not empty;
  // nonzero when the program was started. Nothing starts for no photos.
  BOOL StartRawConverterOn(const std::vector<std::wstring>& paths, const std::wstring& focus);
  // What the converter asks with its message: the code and its window; 1 when acted on. A
  // developed image (code 2) is taken only from a converter process this frame started.
  LRESULT OnRawConverterMessage(WPARAM code, LPARAM window);
  // A key the converter's thread saw: the tab set's keys (HandleKey) answer it.
  LRESULT OnRawConverterKey(WPARAM key, LPARAM flags);
  // Opens the developed image of the converter window in an editor with the source named by its
  // note, then deletes both files.
  void OpenDevelopedImage(uint64_t window);
  CRawConverterLink& RawConverterLink() { return *m_pRawLink; }

  // The scanner bridge, and where the pages of a running scan go, set by the browser's scan
  // command; the page the bridge process names, or a page of this process handed over as a
  // handle of its file (0 for none), delivered there.
  CTwainHelper& TwainHelper() { return m_twain; }
  ScanDestination& ScanPages() { return m_scan; }
  LRESULT OnTwainImage(WPARAM file);

  // The one-shot wizards of a start, modal; each answers 0. The publishing wizards work on the
  // folder of the path (none without one; nothing runs when the path opens no folder).
  static int RunAnaglyphWizard(HWND parent);
  static int RunPublishWizard(HWND parent, const wchar_t* folder, const wchar_t* output);
  static int RunHtmlPublishWizard(HWND parent, const wchar_t* folder);

  // Set by the application before ShowInitial.
  BOOL m_bFrameCreated = FALSE;
  BOOL m_bEditorStart = FALSE;
  BOOL m_bViewerStart = FALSE;
  BOOL m_bBrowserStart = FALSE;
  BOOL m_bAcquireStart = FALSE;

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  // The frame's own hot keys, for the keys no window below it took.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  VolumeOfferGate m_volumeOfferGate;
  LRESULT OnCreate(LPCREATESTRUCTW create);
  void OnClose();
  void OnDestroy();
  // The placement and full screen state, stored for the next start.
  void SaveWindowState();
  void OnActivate(WPARAM wParam);
  void OnOptionsChanged();
  void OnSettingChange(WPARAM wParam);
  // A move or resize ended: the module windows are told when the frame is on another monitor.
  void OnExitSizeMove();
  void OnWatchTimer();
  // A started converter's process goes to the watch (closed when the watch is full), and the
  // module buttons wait for its window.
  void WatchRawConverter(HANDLE process);
  void OnSize(WPARAM type, int cx, int cy);
  void CreateCommWindow();
  void OnFullScreenTimer();
  BOOL OnFullScreenCommand(UINT command);
  void OnRestoringNcCalcSize(LPARAM lParam) const;
  BOOL OnFrameCommand(UINT command);
  // The support dialog, modal.
  void ShowSupportDialog();
  void ShowJournalWatch();
  // Closes a running full-screen viewer and starts a new one with `start`.
  BOOL StartFullScreenViewer(int mode, const std::function<BOOL(CKluViewer&, std::function<void()>)>& start);
  BOOL OnWorkspaceCommand(UINT command);
  // Rebuilds the active Manager's layout with the rebuild, updates locked and the browser panes'
  // folders carried over; FALSE without an active Manager.
  BOOL RebuildManagerLayout(const std::function<void(CManagerTabBar&)>& rebuild);

  void* m_pExchangeSlot = nullptr;
  BOOL m_bPlaced = FALSE;
  int m_nLastRunFault = 0;
  BOOL m_bActive = TRUE;
  RECT m_rcMonitor{};
  BOOL m_bInitializing = FALSE;
  wchar_t m_szStartPath[260] = {};
  std::array<HANDLE, kWatchSlots> m_hWatched{};
  UINT_PTR m_nWatchTimer = 0;
  BOOL m_bClosing = FALSE;
  HWND m_hSavedTop = nullptr;
  BOOL m_bFullScreen = FALSE;
  int m_nFullScreenMode = 0;
  UINT_PTR m_nFullScreenTimer = 0;
  BOOL m_bRestoringPlacement = FALSE;
  CKluCoordinator* m_pCoordinator = nullptr;
  CKluViewer* m_pFullScreenViewer = nullptr;  // deletes itself when its window is gone
  std::unique_ptr<CRawConverterLink> m_pRawLink;
  CTwainHelper m_twain;
  ScanDestination m_scan;
  std::unique_ptr<CKLUCommWindow> m_pCommWindow;
  CKluJournalWatchWnd m_wndJournalWatch;
  // The icon size the task lists were last told.
  BOOL m_bLargeIcons = FALSE;
  BOOL m_bCollectPanePaths = FALSE;
  BOOL m_bRestorePanePaths = FALSE;
  CPanePathList m_panePaths;
};
