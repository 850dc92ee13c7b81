// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/main_frame.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/acquire/capture/screen_capture_controller.h"
#include "klu/acquire/scan_command.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/communication_window.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/navigator_window.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/about/about_dialog.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/customize/customize_ui_sheet.h"
#include "klu/editor/calibration_dialog.h"
#include "klu/editor/filter_preset_dialogs.h"
#include "klu/dialogs/preferences/setup_sheet.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/fault_notices.h"
#include "klu/shell/frame/coordinator_names.h"
#include "klu/shell/frame/frame_module_host.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/frame/raw_converter_link.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/preferences_opener.h"
#include "klu/shell/settings/settings_commands.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/tasks/how_to_panel.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/utils/control_window.h"
#include "klu/utils/twain_helper.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/gdi/draw.h"
#include "platform/ui/ipc.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/messages.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kFrameClass[] = L"KLU13_MAIN_FRAME";
constexpr wchar_t kSavedTopClass[] = L"KLU_WND_SAVEDTOP";
constexpr wchar_t kWindowsMain[] = L"Windows\\Main";
constexpr wchar_t kWindowsSecond[] = L"Windows\\Second";
constexpr UINT kPanelClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNWINDOW;
constexpr UINT kPopupClassStyle = CS_DROPSHADOW | CS_SAVEBITS;
constexpr WORD kAppIcon = 100;
constexpr UINT kTitleText = 100;
constexpr UINT_PTR kWatchTimer = 3;
constexpr UINT kWatchTimerMs = 200;
constexpr UINT_PTR kFullScreenTimer = 1;
constexpr UINT kFullScreenTimerMs = 100;
constexpr UINT kSpiSetNonClientMetrics = 42;

// A class of the frame's own: no class style, cursor or background, the application's icon.
bool RegisterFrameClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(nullptr, kFrameClass, &wc)) return true;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAppIcon));
  wc.lpszClassName = kFrameClass;
  return RegisterClassExW(&wc) != 0;
}

bool RegisterWindowClasses() {
  return RegisterControlClass(kExtPanelClass, kPanelClassStyle) &&
         RegisterControlClass(L"KLU_WND_EXTPOPUP", kPopupClassStyle) &&
         RegisterControlClass(kSavedTopClass, kPanelClassStyle);
}

// Descendants and all, as the modules want the frame's notices.
void SendToTree(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWnd* wnd = CWnd::FromHandlePermanent(window)) {
    wnd->SendMessage(message, wParam, lParam);
    wnd->SendMessageToDescendants(message, wParam, lParam, TRUE, FALSE);
  }
}

// A key typed into a text field stays there.
bool FocusIsTextField() {
  wchar_t focusClass[16] = {};
  if (const HWND focus = ::GetFocus()) ::GetClassNameW(focus, focusClass, 16);
  return kp::EqualsNoCase(focusClass, WC_EDITW);
}

}  // namespace

CMainFrame::CMainFrame() : m_pRawLink(std::make_unique<CRawConverterLink>()) { SetPanePathCarrier(this); }

CMainFrame::~CMainFrame() {
  if (GetPanePathCarrier() == this) SetPanePathCarrier(nullptr);
}

BOOL CMainFrame::LoadFrame(CKluCoordinator* coordinator) {
  m_pCoordinator = coordinator;
  SetPreferencesOpener(&OpenPreferences);
  m_bLargeIcons = coordinator != nullptr && coordinator->GetLargeIcons();
  return Create(kFrameClass, nullptr, WS_OVERLAPPEDWINDOW, rectDefault, nullptr, nullptr, 0);
}

void CMainFrame::SetStartPath(const wchar_t* path) {
  m_szStartPath[0] = L'\0';
  if (path != nullptr) wcsncat(m_szStartPath, path, std::size(m_szStartPath) - 1);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  if (!RegisterFrameClass()) return FALSE;
  cs.lpszClass = kFrameClass;
  return TRUE;
}

void CMainFrame::SetCaption() {
  CString title;
  title.LoadStringW(AfxGetResourceHandle(), kTitleText);
  title += L" x64";
  SetWindowTextW(m_hWnd, title.GetString());
}

LRESULT CMainFrame::OnCreate(LPCREATESTRUCTW create) {
  if (CFrameWnd::WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(create)) == -1) return -1;
  if (!RegisterWindowClasses()) return 0;
  // A fault of the last run is noticed once this start shows its window; this run's faults
  // are recorded for the next one.
  m_nLastRunFault = TakeRecordedFault();
  ArmFaultMarker();
  theModuleTabSet.Create(this, m_pCoordinator);
  // The placeholder of the full-screen mode's z-order: a popup that is never shown.
  m_hSavedTop = CreateWindowExW(0, kSavedTopClass, L"KLU Fullscreen Saved Top", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
  CreateCommWindow();
  // The RAW converter finds the frame through the message service.
  DeclareRawConverterMessages();
  kp::ui::ipc::PublishWindowClass(kFrameClass);
  return 0;
}

// The hidden window through which later starts and the updater reach this instance.
void CMainFrame::CreateCommWindow() {
  CommWindowActions actions;
  actions.mainWindow = [this] { return m_hWnd; };
  actions.canAcceptFile = [] { return theModuleTabSet.CanAcceptFile() != FALSE; };
  actions.openInEditor = [](const std::wstring& path) { theModuleTabSet.OpenInEditor(path.c_str()); };
  actions.openInViewer = [](const std::wstring& path) { theModuleTabSet.OpenInViewer(path.c_str()); };
  actions.reloadMessages = [this] {
    if (m_pCoordinator) m_pCoordinator->ReloadMessages();
  };
  m_pCommWindow = std::make_unique<CKLUCommWindow>(std::move(actions));
  m_pCommWindow->Create();
}

void CMainFrame::ShowInitial(const wchar_t* path) {
  m_bInitializing = TRUE;
  CKluEditor* editor = nullptr;
  if (m_bViewerStart) {
    OpenInViewerTab(path);
  } else if (m_bEditorStart) {
    // A page document goes to a Vector editor tab of its own once the frame stands.
    if (!IsVectorDocument(path)) editor = theModuleTabSet.OpenEditorTab();
  } else {
    CKluBrowser* browser = theModuleTabSet.OpenManagerTab();
    // "/b" names the location the browser starts on (a file's folder, with the file focused);
    // without it the browser starts where its loaded settings say.
    if (browser != nullptr && m_bBrowserStart && path != nullptr && *path != L'\0') {
      browser->ScheduleStartFolder(path, nullptr);
    }
  }
  m_nFullScreenMode =
      std::clamp(KbaLoadRegIntW(kWindowsMain, L"FullScreenMode", m_nFullScreenMode, INT32_MIN, INT32_MAX, 0), 0, 2);
  if (KbaLoadRegBOOLW(kWindowsMain, L"FullScreen", m_bFullScreen, 0)) {
    EnterFullScreen(TRUE);
  } else {
    KbaLoadRegWnd(kWindowsMain, m_hWnd);
  }
  RedrawAll();
  GetWindowMonitorRect(&m_rcMonitor, m_hWnd, FALSE);
  m_bPlaced = TRUE;
  // The desktop learns the minimum size that holds from now on. The frame itself stays as it
  // is, so what was just painted stands and is not painted again.
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  // Unless the program started on a file for the viewer or the editor, the second-monitor window
  // comes back when it was open at the last end.
  if (!m_bViewerStart && !m_bEditorStart && KbaLoadRegBOOLW(kWindowsSecond, L"Enabled", FALSE, 0)) {
    theModuleTabSet.ToggleSecondMonitor();
  }
  m_bInitializing = FALSE;
  ::SetFocus(m_hWnd);
  if (editor != nullptr && path != nullptr && *path != L'\0') editor->LoadPath(path);
  if (m_bEditorStart && IsVectorDocument(path)) OpenInVectorEditorTab(path);
}

BOOL CMainFrame::WatchProcess(HANDLE process) {
  for (HANDLE& slot : m_hWatched) {
    if (slot != nullptr) continue;
    slot = process;
    if (m_nWatchTimer == 0) m_nWatchTimer = ::SetTimer(m_hWnd, kWatchTimer, kWatchTimerMs, nullptr);
    return TRUE;
  }
  return FALSE;
}

void CMainFrame::OnWatchTimer() {
  bool held = false;
  bool ended = false;
  for (HANDLE& slot : m_hWatched) {
    if (slot == nullptr) continue;
    if (WaitForSingleObject(slot, 0) == WAIT_OBJECT_0) {
      CloseHandle(slot);
      slot = nullptr;
      ended = true;
    } else {
      held = true;
    }
  }
  if (ended) theModuleTabSet.DetachRawWindow(nullptr);
  // A converter that ended before its window arrived no longer holds the module buttons.
  if (theModuleTabSet.IsRawPending() && !m_pRawLink->AnyRunning()) theModuleTabSet.SetRawPending(FALSE);
  if (!held && m_nWatchTimer != 0) {
    ::KillTimer(m_hWnd, m_nWatchTimer);
    m_nWatchTimer = 0;
  }
}

void CMainFrame::SwitchFullScreen() {
  if (m_bFullScreen) {
    LeaveFullScreen();
  } else {
    EnterFullScreen(FALSE);
  }
}

void CMainFrame::ToggleFullScreen(int mode) {
  if (m_bFullScreen && mode == m_nFullScreenMode) {
    LeaveFullScreen();
    return;
  }
  m_nFullScreenMode = mode;
  EnterFullScreen(FALSE);
}

void CMainFrame::EnterFullScreen(BOOL start) {
  const BOOL locked = ::IsZoomed(m_hWnd) && ::LockWindowUpdate(m_hWnd);
  if (m_bFullScreen) {
    theModuleTabSet.Broadcast(WM_KLU_FULLSCREEN, 1, m_nFullScreenMode);
  } else {
    m_bFullScreen = TRUE;
    theModuleTabSet.Broadcast(WM_KLU_FULLSCREEN, 1, m_nFullScreenMode);
    if (!start) KbaSaveRegWnd(kWindowsMain, m_hWnd);
    RECT monitor{}, work{};
    const RECT normal = KbaGetRegWndNormalRect(kWindowsMain);
    GetMonitorRectOfRect(&monitor, normal, FALSE);
    GetMonitorRectOfRect(&work, normal, TRUE);
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME));
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, monitor.left, monitor.top, monitor.right - monitor.left,
                   monitor.bottom - monitor.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = monitor;
    OffsetRect(&placement.rcNormalPosition, monitor.left - work.left, monitor.top - work.top);
    ::SetWindowPlacement(m_hWnd, &placement);
    if (m_hSavedTop != nullptr)
      ::SetWindowPos(m_hSavedTop, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (start) ::ShowWindow(m_hWnd, SW_SHOW);
  }
  // A running timer starts again.
  m_nFullScreenTimer = ::SetTimer(m_hWnd, kFullScreenTimer, kFullScreenTimerMs, nullptr);
  theModuleTabSet.EnterFullScreen();
  if (locked) ::LockWindowUpdate(nullptr);
  RedrawAll();
}

void CMainFrame::LeaveFullScreen() {
  if (!m_bFullScreen) return;
  const BOOL maximized = KbaGetRegWndState(kWindowsMain) == SW_SHOWMAXIMIZED;
  const BOOL locked = maximized && ::LockWindowUpdate(m_hWnd);
  m_bFullScreen = FALSE;
  theModuleTabSet.Broadcast(WM_KLU_FULLSCREEN, 0, m_nFullScreenMode);
  theModuleTabSet.HideFullScreenBar();
  const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CAPTION | WS_THICKFRAME);
  if (maximized) {
    // Maximized over the stored rectangle's monitor first, so the stored placement that follows
    // keeps its normal rectangle for a later restore.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    placement.showCmd = SW_SHOWMAXIMIZED;
    GetMonitorRectOfRect(&placement.rcNormalPosition, KbaGetRegWndNormalRect(kWindowsMain), FALSE);
    m_bRestoringPlacement = TRUE;
    ::SetWindowPlacement(m_hWnd, &placement);
    m_bRestoringPlacement = FALSE;
  }
  KbaLoadRegWnd(kWindowsMain, m_hWnd);
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  theModuleTabSet.LeaveFullScreen();
  if (m_nFullScreenTimer != 0) ::KillTimer(m_hWnd, m_nFullScreenTimer);
  m_nFullScreenTimer = 0;
  if (locked) ::LockWindowUpdate(nullptr);
  RedrawAll();
}

// While the maximized placement is set on leaving, the client area is the window less the
// borders of the restored style.
void CMainFrame::OnRestoringNcCalcSize(LPARAM lParam) const {
  RECT borders{};
  ::AdjustWindowRect(&borders, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE);
  RECT& proposed = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
  proposed.left -= borders.left;
  proposed.top -= borders.top;
  proposed.right -= borders.right;
  proposed.bottom -= borders.bottom;
}

// Shows the full-screen bar while the mouse touches the top edge and hides it once the mouse
// went well below it, in modes 1 and 2.
void CMainFrame::OnFullScreenTimer() {
  CMainFSBar* bar = theModuleTabSet.GetFSBar();
  if (!m_bFullScreen || m_nFullScreenMode == 0 || bar == nullptr || !::IsWindow(bar->GetSafeHwnd())) return;
  FSBarFacts facts;
  ::GetWindowRect(m_hWnd, &facts.rcFrame);
  ::GetCursorPos(&facts.ptCursor);
  facts.bShown = ::IsWindowVisible(bar->GetSafeHwnd());
  facts.nBarHeight = bar->GetHeight();
  // A drag in a hosted converter holds the bar as one in this thread does.
  const BOOL captured = ::GetCapture() != nullptr || theModuleTabSet.IsRawWindowCapturing();
  facts.bMayHide = !captured && CExtMenuMaster::ActiveMaster() == nullptr;
  const CExtMenuMaster* mainMenu = CExtMenuMaster::MainMenuMaster();
  facts.bMayShow = !captured && ::IsWindowEnabled(m_hWnd) && ::GetActiveWindow() == m_hWnd &&
                   (mainMenu == nullptr || mainMenu->OpenLevel() == nullptr);
  switch (DecideFSBar(facts)) {
    case FSBarAction::kShow:
      theModuleTabSet.ShowFullScreenBar();
      break;
    case FSBarAction::kHide:
      theModuleTabSet.HideFullScreenBar();
      break;
    case FSBarAction::kNone:
      break;
  }
}

BOOL CMainFrame::OnFullScreenCommand(UINT command) {
  const int mode = FullScreenCommandMode(command);
  if (mode == -2) return FALSE;
  if (mode == -1) {
    SwitchFullScreen();
  } else {
    ToggleFullScreen(mode);
  }
  return TRUE;
}

void CMainFrame::RedrawAll() {
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CMainFrame::OnClose() {
  if (!::IsWindowEnabled(m_hWnd)) return;
  // A context menu's loop runs on the stack of the module that opened it: the menu ends first
  // and the close is taken up again once that loop has returned, so no module is destroyed
  // while its own code still runs.
  if (CExtMenuMaster* menu = CExtMenuMaster::ModalMaster()) {
    menu->EndMenu(FALSE);
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return;
  }
  if (!MayCloseWhileScanning(m_hWnd, m_twain)) return;
  m_bClosing = TRUE;
  if (!theModuleTabSet.CanCloseAll()) {
    m_bClosing = FALSE;
    return;
  }
  ::LockWindowUpdate(m_hWnd);
  theModuleTabSet.Destroy();
  ::LockWindowUpdate(nullptr);
  CFrameWnd::OnClose();
}

void CMainFrame::OnDestroy() {
  DisarmFaultMarker();
  if (m_nWatchTimer != 0) ::KillTimer(m_hWnd, m_nWatchTimer);
  m_nWatchTimer = 0;
  if (m_nFullScreenTimer != 0) ::KillTimer(m_hWnd, m_nFullScreenTimer);
  m_nFullScreenTimer = 0;
  for (HANDLE& slot : m_hWatched) {
    if (slot == nullptr) continue;
    WaitForSingleObject(slot, 0);
    CloseHandle(slot);
    slot = nullptr;
  }
  if (m_hSavedTop != nullptr) ::DestroyWindow(m_hSavedTop);
  m_hSavedTop = nullptr;
  if (m_pFullScreenViewer != nullptr) m_pFullScreenViewer->CloseFullScreen();
  if (m_pCommWindow) m_pCommWindow->DestroyWindow();
  SaveWindowState();
  if (m_wndJournalWatch.GetSafeHwnd() != nullptr) m_wndJournalWatch.DestroyWindow();
  // A frame closed without the close sequence still lets its module windows go.
  theModuleTabSet.Destroy();
  // Background copies and moves are cancelled (nothing half written stays) and their threads
  // end before the application leaves its loop.
  EndFileOperations();
}

void CMainFrame::SaveWindowState() {
  // In full screen the placement stored on entering stays.
  if (!m_bFullScreen) KbaSaveRegWnd(kWindowsMain, m_hWnd);
  KbaSaveRegBOOLW(kWindowsMain, L"FullScreen", m_bFullScreen, 0);
  KbaSaveRegIntW(kWindowsMain, L"FullScreenMode", m_nFullScreenMode, 0);
  KbaSaveRegBOOLW(kWindowsSecond, L"Enabled", theModuleTabSet.IsSecondMonitorShown(), 0);
}

void CMainFrame::KeepStateWithoutDisplay() {
  SaveWindowState();
  theModuleTabSet.SaveLayouts();
}

void CMainFrame::OnActivate(WPARAM wParam) {
  if (m_bInitializing) return;
  const BOOL active = LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE;
  if (active == m_bActive) return;
  m_bActive = active;
  theModuleTabSet.Broadcast(WM_KLU_FRAMEACTIVATION, static_cast<WPARAM>(active), 0);
  if (!m_bFullScreen) return;
  // In full screen the active frame is top-most; inactive, it goes behind the placeholder, out
  // of the top-most band, so the other window is seen.
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (active) {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, kKeep);
    if (m_hSavedTop != nullptr) ::SetWindowPos(m_hSavedTop, HWND_TOP, 0, 0, 0, 0, kKeep);
  } else if (m_hSavedTop != nullptr) {
    // Out of the band first: the window layer keeps the band of a window placed behind another.
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
    ::SetWindowPos(m_hWnd, m_hSavedTop, 0, 0, 0, 0, kKeep);
  }
}

void CMainFrame::OnOptionsChanged() {
  if (m_pCoordinator == nullptr) return;
  const CKluCoordinator& options = *m_pCoordinator;
  if (options.ChangeMask & OC_LOOK) {
    theThemeManager.SetScheme(options.GetUIColorTheme());
    theThemeManager.SetToolBarBackground(options.GetToolBarBGTheme());
    theThemeManager.SetIconColorAdjustment(options.GetToolBarSaturation(), options.GetToolBarContrast());
    using SetColorTheme = void (*)(int, int);
    if (HMODULE library = GetModuleHandleW(L"KBADLGS.DLL")) {
      if (auto set = reinterpret_cast<SetColorTheme>(GetProcAddress(library, "KBADlgsSetColorTheme"))) {
        set(options.GetUIColorTheme(), options.GetToolBarBGTheme());
      }
    }
    theModuleTabSet.Broadcast(WM_KLU_SCHEMECHANGED, static_cast<WPARAM>(options.GetUIColorTheme()),
                              options.GetToolBarBGTheme());
    RedrawAll();
    theModuleTabSet.RedrawSecondMonitor();
  }
  theThemeManager.SetFilterPreviewTimer(options.GetFilterPreviewTimer());
  // The task lists follow the icon size at once.
  if (options.GetLargeIcons() != m_bLargeIcons) {
    m_bLargeIcons = options.GetLargeIcons();
    theModuleTabSet.Broadcast(WM_KLU_LARGEICONS, m_bLargeIcons ? 1 : 0, 0);
    // Every window's tool bar bands take the buttons of the new size.
    theToolBarLayouts.Refresh(-1, TRUE, m_bLargeIcons ? 1 : 0);
  }
}

void CMainFrame::OnSettingChange(WPARAM wParam) {
  if (wParam != kSpiSetNonClientMetrics) return;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  theModuleTabSet.Broadcast(WM_KLU_NCMETRICSCHANGED, 0, 0);
}

void CMainFrame::OnSize(WPARAM type, int cx, int cy) {
  const auto fits = [](int size) { return size >= 51 && size <= 65500; };
  if (fits(cx) && fits(cy) && m_bFrameCreated && theModuleTabSet.GetTabCount() > 0) theModuleTabSet.RecalcLayout();
  theModuleTabSet.FollowFrameMinimized(type == SIZE_MINIMIZED);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  const UINT message = pMsg->message;
  const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  if (key && IsWindowEnabled() && !FocusIsTextField() && CCommandTable::TranslateHotkey(m_hWnd, pMsg, kContextMainFrame)) {
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// The menu and accelerator commands of the frame itself; FALSE for the others.
BOOL CMainFrame::OnFrameCommand(UINT command) {
  switch (command) {
    case CMainTabCtrl::kNewEditorTabCommand:
      OpenInNewEditorTab(nullptr, nullptr);
      return TRUE;
    case kPreferencesCommand:
      OpenPreferences(this, 0);
      return TRUE;
    case kDefaultSettingsCommand:
      RequestDefaultSettings(m_hWnd);
      return TRUE;
    case kImportSettingsCommand:
      ImportSettings(m_hWnd);
      return TRUE;
    case kExportSettingsCommand:
      ExportSettings(m_hWnd);
      return TRUE;
    case kJournalWatchCommand:
      ShowJournalWatch();
      return TRUE;
    case kPresetManagerCommand: {
      CFilterPresetManagerDlg manager(nullptr);
      manager.DoModal();
      return TRUE;
    }
    case kMonitorCalibrationCommand: {
      CMonitorCalibrationDlg calibration(this);
      calibration.DoModal();
      return TRUE;
    }
    case kSupportCommand:
      ShowSupportDialog();
      return TRUE;
    case kCustomizeCommand: {
      CCustomizeUISheet sheet(this, CCustomizeUISheet::kMenuPage, 0);
      sheet.DoModal();
      return TRUE;
    }
    case kAboutCommand: {
      CAboutDlg about(this);
      about.DoModal();
      return TRUE;
    }
    case kToggleTreeModeCommand:
      if (CKluNavigator* navigator = theModuleTabSet.GetNavigator()) navigator->ToggleTreeMode();
      return TRUE;
    // The close item of the Manager's File menu and of the main menu.
    case kCloseCommand:
      ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
      return TRUE;
    // The main bar's command and the second-monitor window's close button.
    case kSecondMonitorCommand:
      theModuleTabSet.ToggleSecondMonitor();
      return TRUE;
    default:
      return OnWorkspaceCommand(command) || theModuleTabSet.OnManagerCommand(command);
  }
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The screen capture's commands from its notification icon and its shade.
  if (nCode == CN_COMMAND && pHandlerInfo == nullptr && FrameModuleHost().GetScreenCaptureController()->OnCommand(nID))
    return TRUE;
  if (nCode == CN_UPDATE_COMMAND_UI && pHandlerInfo == nullptr) {
    if (nID == workspaces::kDeleteCommand) {
      static_cast<CCmdUI*>(pExtra)->Enable(workspaces::GetCount() > 0);
      return TRUE;
    }
    // One customize sheet at a time.
    if (nID == kCustomizeCommand) {
      static_cast<CCmdUI*>(pExtra)->Enable(!IsCustomizeSheetOpen());
      return TRUE;
    }
    // Commands the frame always carries out, which no message-map entry names: the framework
    // would grey them.
    if (nID == kCloseCommand || nID == kPreferencesCommand || nID == kDefaultSettingsCommand || nID == kImportSettingsCommand ||
        nID == kExportSettingsCommand || nID == kMonitorCalibrationCommand || nID == kPresetManagerCommand) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::ShowJournalWatch() {
  if (m_wndJournalWatch.GetSafeHwnd() == nullptr && !m_wndJournalWatch.Create(m_hWnd)) return;
  m_wndJournalWatch.ShowWindow(SW_SHOW);
  ::SetForegroundWindow(m_wndJournalWatch.GetSafeHwnd());
}

LRESULT CMainFrame::OnTwainImage(WPARAM file) {
  ReceiveScannedPage(m_hWnd, file, m_twain, m_scan, [](HIMAGE image) {
    CKluCoordinator* coordinator = GetCoordinator();
    return coordinator != nullptr && OpenImageInEditor(*coordinator, image, nullptr, FALSE);
  });
  return 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CTwainHelper::kImageFile:
      return OnTwainImage(wParam);
    case WM_CREATE:
      return OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE: {
      const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
      OnSize(wParam, LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    case WM_GETMINMAXINFO:
      if (m_bFrameCreated && m_bPlaced) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kMinWidth, kMinHeight};
      }
      return DefWindowProc(message, wParam, lParam);
    case WM_ACTIVATE: {
      const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
      OnActivate(wParam);
      return result;
    }
    case WM_SETFOCUS:
      if (m_bInitializing) return 0;
      if (theModuleTabSet.GetActiveIndex() >= 0) theModuleTabSet.FocusActiveTabBarPanel();
      break;
    case WM_EXITSIZEMOVE: {
      const LRESULT result = DefWindowProc(message, wParam, lParam);
      OnExitSizeMove();
      return result;
    }
    case WM_SETTINGCHANGE: {
      const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
      OnSettingChange(wParam);
      return result;
    }
    case WM_TIMER:
      if (wParam == kWatchTimer) {
        OnWatchTimer();
        return 0;
      }
      if (wParam == kFullScreenTimer) OnFullScreenTimer();
      break;
    case WM_NCCALCSIZE:
      if (m_bRestoringPlacement && wParam) {
        OnRestoringNcCalcSize(lParam);
        return 0;
      }
      break;
    case WM_THEMECHANGED:
      return 0;
    case WM_KLU_RAWCONVERTER:
      return OnRawConverterMessage(wParam, lParam);
    case WM_KLU_RAWCONVERTERKEY:
      return OnRawConverterKey(wParam, lParam);
    case WM_KLU_OPTIONSCHANGED:
      OnOptionsChanged();
      return 0;
    case WM_KLU_EXCHANGESLOT:
      // Only ever sent inside this process: the cross-process service carries no such message.
      if (wParam != 0) *reinterpret_cast<void***>(wParam) = &m_pExchangeSlot;
      return 0;
    case WM_COMMAND:
      if (lParam == 0 && (OnFullScreenCommand(LOWORD(wParam)) || OnFrameCommand(LOWORD(wParam)))) return 0;
      break;
    default:
      break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}
