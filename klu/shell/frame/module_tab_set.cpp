// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/module_tab_set.h"

#include <algorithm>
#include <utility>

#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/navigator_window.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/frame/frame_module_host.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/frame/second_monitor_wnd.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

// Keeps the open modules as tabs of the main frame and decides which one is shown, where its bars
// stand and which keys switch between them. Opening makes a tab bar, adds it to m_tabs and ends in
// Activate, which hides the old tab, places the new one through Layout and gives it the focus.
// m_order holds indices into m_tabs with the most recently used first, so closing a tab has to
// renumber both m_order and m_nActive. m_bLayoutBusy holds back Layout while a tab is being built
// or the rebar panel moves. Create must succeed before tabs are opened, and Destroy undoes its
// registrations before it takes the windows down.
CModuleTabSet theModuleTabSet;

namespace {

// The names of the modules in the language module, and the tabs' icons.
constexpr UINT kManagerName = 31746;
constexpr UINT kEditorName = 31743;
constexpr UINT kViewerName = 31750;
constexpr int kManagerIcon = 97;
constexpr int kEditorIcon = 98;
constexpr int kViewerIcon = 190;
constexpr int kRawIcon = 171;
constexpr UINT kNextFilePageCommand = 10540;
// The active tab's content in the viewer, reusing a viewer or in a new one.
constexpr UINT kShowInViewerCommand = 10114;
constexpr UINT kShowInNewViewerCommand = 10115;
// A file panel's double click: the Manager's current browser opens its focused item through a
// module tab.
constexpr UINT kOpenFocusedThroughTabCommand = 10031;
constexpr wchar_t kBrowseKey[] = L"Windows\\Browse";
// The caption of an editor tab whose document was never saved.
constexpr UINT kUntitledDocument = 30417;
constexpr wchar_t kBrowseSplitMode[] = L"BrowseSplitMode";

// Both editors share one icon; an unknown kind gives -1.
int IconOfKind(int kind) {
  switch (kind) {
    case ModuleTab::kManager:
      return kManagerIcon;
    case ModuleTab::kEditor:
    case ModuleTab::kVectorEditor:
      return kEditorIcon;
    case ModuleTab::kViewer:
      return kViewerIcon;
    case ModuleTab::kRaw:
      return kRawIcon;
    default:
      return -1;
  }
}

// Bit 31 of a key message's flags is set when the key is released and clear when it is pressed.
constexpr LPARAM kKeyReleased = static_cast<LPARAM>(1) << 31;

// GetKeyState sets the high bit of its 16-bit result while a key is down, which makes the result
// negative. It reflects the messages the thread has taken from its queue so far.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

// The thread's keys reach the tabs first; a key they use goes no further. Only a key message
// being taken from the queue counts: one that is only looked at (HC_NOREMOVE) comes again.
// While a window of the thread holds the mouse (a drag, a splitter), keys go on untouched.
LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const HWND capture = GetCapture();
  const bool captured = capture != nullptr && GetWindowThreadProcessId(capture, nullptr) == GetCurrentThreadId();
  if (code == HC_ACTION && !captured && theModuleTabSet.HandleKey(static_cast<UINT>(wParam), lParam)) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CopyText(wchar_t* out, size_t size, const wchar_t* text) {
  if (size == 0) return;
  wcsncpy(out, text, size - 1);
  // wcsncpy writes no terminator when the text fills the space it was given. With a size of 4,
  // "Photo" is cut to "Pho" and this line ends it.
  out[size - 1] = L'\0';
}

// A drag in any tab bar ends with the focus in the active tab's panel.
void FocusActiveTabBarPanelOfSet() { theModuleTabSet.FocusActiveTabBarPanel(); }

}  // namespace

CModuleTabSet::CModuleTabSet() = default;
CModuleTabSet::~CModuleTabSet() = default;

// The windows come first and the hook and global registrations after them, so a bar that cannot be
// created leaves nothing registered.
BOOL CModuleTabSet::Create(CMainFrame* frame, CKluCoordinator* coordinator) {
  if (frame == nullptr || frame->GetSafeHwnd() == nullptr) return FALSE;
  m_pFrame = frame;
  m_pCoordinator = coordinator;
  m_bSecondMonitor = FALSE;
  m_pMainBar = std::make_unique<CMainBar>();
  if (!m_pMainBar->Create(frame)) return FALSE;
  // The y position in the frame at which the rebar panel, and below it the active module, begins.
  m_nTop = m_pMainBar->GetFullHeight();
  m_pFSBar = std::make_unique<CMainFSBar>();
  // The rectangle is a placeholder; LayoutFullScreenBar computes the real one from the monitor.
  if (!m_pFSBar->Create(frame, RECT{0, 0, 100, 100})) return FALSE;
  m_pReBarPanel = std::make_unique<CMainReBarPanel>();
  if (!m_pReBarPanel->Create(frame)) return FALSE;
  m_pToolbarHost = m_pReBarPanel.get();
  SetBrowserModuleHost(&FrameModuleHost());
  // The hook covers this thread and its procedure is in this program, so it takes no module
  // handle. The test keeps a repeated call from installing a second one.
  if (m_hKeyboardHook == nullptr) {
    m_hKeyboardHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, GetCurrentThreadId());
  }
  const int split = KbaLoadRegIntW(kBrowseKey, kBrowseSplitMode, m_nBrowseSplitMode, INT32_MIN, INT32_MAX, 0);
  // A stored 0 becomes 1 and a stored 7 becomes 2, so GetOrCreateBrowser always starts from one of
  // the two split directions.
  m_nBrowseSplitMode = std::clamp(split, 1, 2);
  SetPanelMenuHost(this);
  SetManagerLayoutState(this);
  SetViewerShell(this);
  SetEditorShell(this);
  CMasterTabBar::SetFocusReturn(&FocusActiveTabBarPanelOfSet);
  theToolBarLayouts.SetModuleTabSet(this);
  if (m_pCoordinator != nullptr) m_pCoordinator->AddListener(this);
  return TRUE;
}

void CModuleTabSet::Destroy() {
  // These hosts are cleared only while they still point here, so that a registration made by
  // another owner in the meantime survives.
  if (GetPanelMenuHost() == this) SetPanelMenuHost(nullptr);
  if (GetManagerLayoutState() == this) SetManagerLayoutState(nullptr);
  if (ViewerShell() == this) SetViewerShell(nullptr);
  if (EditorShell() == this) SetEditorShell(nullptr);
  if (CMasterTabBar::GetFocusReturn() == &FocusActiveTabBarPanelOfSet) CMasterTabBar::SetFocusReturn(nullptr);
  theToolBarLayouts.SetModuleTabSet(nullptr);
  if (GetBrowserModuleHost() == &FrameModuleHost()) SetBrowserModuleHost(nullptr);
  if (m_pCoordinator != nullptr) m_pCoordinator->RemoveListener(this);
  if (m_hKeyboardHook != nullptr) UnhookWindowsHookEx(m_hKeyboardHook);
  m_hKeyboardHook = nullptr;
  m_bCycling = FALSE;
  m_nCyclePos = 0;
  for (const auto& tab : m_tabs) tab->pBar->SetClosing(TRUE);
  // The flag that it was shown stays: the frame stores it when it ends, for the next start.
  delete std::exchange(m_pSecondMonitor, nullptr);
  // Has to run while the tabs and m_pFrame still exist: the layouts are read from the bars, and
  // the split mode is stored only with a frame.
  SaveLayouts();
  // No tab is active while they go: a tab's windows going move the focus to the frame, which
  // would hand it to the active tab's panel.
  m_order.clear();
  m_nActive = -1;
  while (!m_tabs.empty()) {
    // The panels close while their bar is still whole; popping the entry then destroys the bar
    // itself.
    m_tabs.back()->pBar->CloseAllPanelViews();
    m_tabs.pop_back();
  }
  // Comes after the tabs, because the Manager's panel shows the navigator, and before
  // m_pCoordinator is cleared, because the coordinator must be told to drop its pointer.
  DestroyNavigator();
  // After a Create that failed part way some of these are null or have no window, hence both
  // tests.
  for (CWnd* bar : {static_cast<CWnd*>(m_pMainBar.get()), static_cast<CWnd*>(m_pFSBar.get()),
                    static_cast<CWnd*>(m_pReBarPanel.get())}) {
    if (bar != nullptr && bar->GetSafeHwnd() != nullptr) bar->DestroyWindow();
  }
  m_pMainBar.reset();
  m_pFSBar.reset();
  m_pReBarPanel.reset();
  // This points at the rebar panel without owning it, so it is cleared together with the panel.
  m_pToolbarHost = nullptr;
  m_pFrame = nullptr;
  m_pCoordinator = nullptr;
}

void CModuleTabSet::SaveLayouts() {
  // Every bar stores its layout; only the Manager's stores anything, so the last one wins.
  for (const auto& tab : m_tabs) tab->pBar->SaveLayout(CManagerTabBar::kLayoutKey);
  if (m_pFrame != nullptr) KbaSaveRegIntW(kBrowseKey, kBrowseSplitMode, m_nBrowseSplitMode, 0);
}

// All bars are marked as closing before the first one is asked. The questions stop at the first
// refusal, and then every mark is taken back, including those of bars that were not asked. When
// all agree, the marks stay.
BOOL CModuleTabSet::CanCloseAll() {
  for (const auto& tab : m_tabs) tab->pBar->SetClosing(TRUE);
  const bool all = std::all_of(m_tabs.begin(), m_tabs.end(), [](const auto& tab) { return tab->pBar->CanClose(); });
  if (!all) {
    for (const auto& tab : m_tabs) tab->pBar->SetClosing(FALSE);
  }
  return all ? TRUE : FALSE;
}

// The text is cut to the given size, and an unknown kind gives an empty caption.
void CModuleTabSet::GetKindCaption(int kind, wchar_t* caption, size_t size) {
  UINT id = 0;
  switch (kind) {
    case ModuleTab::kManager:
      id = kManagerName;
      break;
    case ModuleTab::kEditor:
    case ModuleTab::kVectorEditor:
      id = kEditorName;
      break;
    case ModuleTab::kViewer:
      id = kViewerName;
      break;
    case ModuleTab::kRaw:
      CopyText(caption, size, L"RAW");
      return;
    default:
      CopyText(caption, size, L"");
      return;
  }
  CopyText(caption, size, LoadText(id).c_str());
}

// ---- Opening ----

int CModuleTabSet::AddTab(std::unique_ptr<CMasterTabBar> bar, int kind) {
  ::ShowWindow(bar->GetSafeHwnd(), SW_HIDE);
  auto tab = std::make_unique<ModuleTab>();
  tab->pBar = std::move(bar);
  tab->nKind = kind;
  tab->nIcon = IconOfKind(kind);
  GetKindCaption(kind, tab->szCaption, std::size(tab->szCaption));
  m_tabs.push_back(std::move(tab));
  const int index = GetTabCount() - 1;
  // A new tab enters at the back, as the least recently used, until Activate moves it to the
  // front. The failure path of OpenSinglePanelTab relies on it being last in both lists.
  m_order.push_back(index);
  TabsChanged();
  return index;
}

void CModuleTabSet::ShowNewTab(int index) {
  ModuleTab& tab = *m_tabs[static_cast<size_t>(index)];
  // The Manager's window stays hidden here and is shown by Activate, after Layout has given it its
  // place.
  if (tab.nKind != ModuleTab::kManager) ::ShowWindow(tab.pBar->GetSafeHwnd(), SW_SHOW);
  // Must be cleared before Activate, whose call to Layout returns at once while the flag is set
  // and would leave the new tab unplaced.
  m_bLayoutBusy = FALSE;
  Activate(index, TRUE);
}

// The bar of a module with one panel, which registers its module frame with the options record.
template <typename Bar, typename Module>
Module* CModuleTabSet::OpenSinglePanelTab(int kind, Module* (Bar::*createPanel)()) {
  if (m_pFrame == nullptr) return nullptr;
  // Holds back Layout while the tab is half built. Each way out has to clear it again, or the
  // frame would no longer be laid out.
  m_bLayoutBusy = TRUE;
  auto bar = std::make_unique<Bar>();
  if (!bar->Create(m_pFrame, kind)) {
    m_bLayoutBusy = FALSE;
    return nullptr;
  }
  const int index = AddTab(std::move(bar), kind);
  // The local pointer is empty after the move into AddTab, so the bar is reached through its tab.
  // The cast back is valid because the bar was made as this type above.
  Module* module = (static_cast<Bar&>(*m_tabs[static_cast<size_t>(index)]->pBar).*createPanel)();
  if (module == nullptr) {
    m_bLayoutBusy = FALSE;
    // Undoes AddTab. The tab was never activated, so it is still the last entry of m_tabs and of
    // m_order, and m_nActive needs no change.
    m_tabs.back()->pBar->CloseAllPanelViews();
    m_tabs.pop_back();
    m_order.pop_back();
    TabsChanged();
    return nullptr;
  }
  ShowNewTab(index);
  return module;
}

// There is one navigator window while the Manager tab lives; its panel shows it.
void CModuleTabSet::CreateNavigator() {
  if (m_pNavigator) return;
  auto navigator = std::make_unique<CKluNavigator>();
  // On failure the half-made window goes with the local pointer and m_pNavigator stays null, so
  // the next Manager tab tries again.
  if (!navigator->CreateIn(m_pFrame, 0) || !navigator->Init()) return;
  // The sink may capture this because the set owns the navigator and destroys it in
  // DestroyNavigator. Texts that arrive while another module is active are dropped by
  // SetActiveManagerTabTexts.
  navigator->SetCaptionSink(
      [this](const wchar_t* name, const wchar_t* display) { SetActiveManagerTabTexts(name, display); });
  m_pNavigator = std::move(navigator);
  if (m_pCoordinator != nullptr) m_pCoordinator->SetNavigator(m_pNavigator.get());
}

void CModuleTabSet::DestroyNavigator() {
  if (!m_pNavigator) return;
  // The coordinator lets go of its pointer first, then the window is destroyed, then the object.
  if (m_pCoordinator != nullptr) m_pCoordinator->ClearNavigator(m_pNavigator.get());
  if (m_pNavigator->GetSafeHwnd() != nullptr) m_pNavigator->DestroyWindow();
  m_pNavigator.reset();
}

// The Manager's bar reads its stored layout (or builds the default one) and its split mode; its
// browser panels register their browsers with the options record. Its rebar goes into the
// toolbar host.
CKluBrowser* CModuleTabSet::OpenManagerTab() {
  if (m_pFrame == nullptr) return nullptr;
  m_bLayoutBusy = TRUE;
  // Made before the layout is loaded, so that the window already exists when the panel that shows
  // it is created.
  CreateNavigator();
  auto bar = std::make_unique<CManagerTabBar>();
  if (!bar->Create(m_pFrame, CMasterTabBar::kManager)) {
    m_bLayoutBusy = FALSE;
    return nullptr;
  }
  bar->LoadLayout(CManagerTabBar::kLayoutKey);
  // Taken before the move, after which the local pointer is empty; the bar itself stays at the
  // same address inside its tab.
  CManagerTabBar* manager = bar.get();
  const int index = AddTab(std::move(bar), ModuleTab::kManager);
  manager->UpdateSplitMode();
  RECT client{};
  ::GetClientRect(m_pFrame->GetSafeHwnd(), &client);
  // Stored before ShowNewTab, because Activate hands the tab's rebar to the rebar panel.
  m_tabs[static_cast<size_t>(index)]->hReBar = manager->CreateManagerRebar(client, m_pToolbarHost);
  ShowNewTab(index);
  return manager->GetActiveBrowser();
}

CKluEditor* CModuleTabSet::OpenEditorTab() {
  return OpenSinglePanelTab(ModuleTab::kEditor, &CEditorTabBar::CreateEditorPanel);
}
CKluVectorEditor* CModuleTabSet::OpenVectorEditorTab() {
  CKluVectorEditor* editor = OpenSinglePanelTab(ModuleTab::kVectorEditor, &CVectorEditorTabBar::CreateVectorEditorPanel);
  // The editor made its bar row in the rebar panel; it comes and goes with the tab.
  const int index = editor != nullptr ? FindTabOfWindow(editor->GetSafeHwnd()) : -1;
  if (index >= 0) {
    m_tabs[static_cast<size_t>(index)]->hReBar = editor->ReBar().GetSafeHwnd();
    // The tab was already activated without a rebar while it was being opened. Activating it again
    // puts the rebar in place, and this has to be forced because Activate otherwise ignores the
    // tab that is active already.
    if (index == m_nActive) Activate(index, TRUE);
  }
  return editor;
}
CKluViewer* CModuleTabSet::OpenViewerTab() {
  CKluViewer* viewer = OpenSinglePanelTab(ModuleTab::kViewer, &CViewerTabBar::CreateViewerPanel);
  // The viewer's rebar lives among the module rebars and comes and goes with its tab; its tool
  // bars keep sending their commands to the viewer.
  const HWND rebar = viewer != nullptr ? viewer->GetReBar().GetSafeHwnd() : nullptr;
  const int index = viewer != nullptr ? FindTabOfWindow(viewer->GetSafeHwnd()) : -1;
  // Without a rebar or a toolbar host the viewer still opens; its tab then has no rebar to show.
  if (rebar != nullptr && index >= 0 && m_pToolbarHost != nullptr) {
    ::SetParent(rebar, m_pToolbarHost->GetSafeHwnd());
    m_tabs[static_cast<size_t>(index)]->hReBar = rebar;
    if (index == m_nActive) Activate(index, TRUE);
  }
  if (index >= 0) {
    const CMasterTabBar* bar = m_tabs[static_cast<size_t>(index)]->pBar.get();
    // The callback keeps the bar and not the index, since the index shifts when an earlier tab
    // closes. SetTabTitleOfBar looks the tab up anew and ignores a bar that has none.
    viewer->tabTitleChanged = [this, bar](const wchar_t* path) { SetTabTitleOfBar(bar, path, FALSE); };
  }
  return viewer;
}

// ---- Activation and closing ----

void CModuleTabSet::Activate(int index, BOOL force) {
  // An index out of range is ignored, which callers use when a search gave -1. Force runs the
  // whole course again for the active tab, for instance after its rebar has changed.
  if (index < 0 || index >= GetTabCount() || (!force && index == m_nActive)) return;
  // On a forced repeat the old and the new tab are the same, so its windows are hidden and shown
  // again and receive both the deactivation and the activation message.
  if (m_nActive >= 0 && m_nActive < GetTabCount()) {
    const ModuleTab& old = GetTab(m_nActive);
    ::ShowWindow(old.pBar->GetSafeHwnd(), SW_HIDE);
    old.pBar->SendMessageToDescendants(WM_KLU_TABDEACTIVATED, 0, 0, TRUE, FALSE);
    if (old.hReBar != nullptr) ::ShowWindow(old.hReBar, SW_HIDE);
  }
  // Set before Layout, which places the bar of the active tab.
  m_nActive = index;
  const ModuleTab& tab = GetTab(index);
  // Comes before Layout, because the rebar's height decides where the module begins.
  m_pReBarPanel->SetReBar(tab.hReBar);
  Layout(FALSE);
  m_pMainBar->SetActiveModule(tab.pBar.get(), tab.hMainBarTool);
  ::ShowWindow(tab.pBar->GetSafeHwnd(), SW_SHOW);
  if (tab.hReBar != nullptr) ::ShowWindow(tab.hReBar, SW_SHOW);
  // In these modes the main bar, and in mode 2 also the rebar panel, sits in the full-screen bar,
  // whose size may change with the new tab's rebar.
  if (FullScreenMode() > 0) LayoutFullScreenBar(TRUE);
  RedrawTabs(RDW_INVALIDATE);
  ::RedrawWindow(m_pFrame->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  tab.pBar->SendMessageToDescendants(WM_KLU_TABACTIVATED, 0, 0, TRUE, FALSE);
  // The tab moves to the front of the order of use: with the order 0, 2, 1, activating tab 1 gives
  // 1, 0, 2.
  m_order.erase(std::remove(m_order.begin(), m_order.end(), index), m_order.end());
  m_order.insert(m_order.begin(), index);
  // Comes last, when the panel is visible and can take the focus.
  FocusActiveTabBarPanel();
}

int CModuleTabSet::FindTabOfBar(const CMasterTabBar* bar) const {
  for (int i = 0; i < GetTabCount(); ++i) {
    if (bar != nullptr && GetTab(i).pBar.get() == bar) return i;
  }
  return -1;
}

void CModuleTabSet::ActivateTabOfBar(const CMasterTabBar* bar) {
  const int index = FindTabOfBar(bar);
  // A bar without a tab gives -1, which Activate ignores.
  if (index != m_nActive) Activate(index, FALSE);
}

int CModuleTabSet::FindTabOfWindow(HWND window) const {
  // Without this test a null window would equal the missing panel of a bar that has none.
  if (window == nullptr) return -1;
  for (int i = 0; i < GetTabCount(); ++i) {
    // The base's answer: the content of the bar's only panel, or a window inside it.
    const HWND panel = GetTab(i).pBar->CMasterTabBar::GetSinglePanelWindow();
    if (panel != nullptr && (panel == window || ::IsChild(panel, window))) return i;
  }
  return -1;
}

void CModuleTabSet::ActivateTabOfWindow(HWND window) {
  const int index = FindTabOfWindow(window);
  if (index >= 0 && index != m_nActive) Activate(index, FALSE);
}

void CModuleTabSet::ActivateManagerTabOfBrowser(const CKluBrowser* browser) {
  if (browser == nullptr) return;
  for (int i = 0; i < GetTabCount(); ++i) {
    if (GetTab(i).nKind != ModuleTab::kManager) continue;
    if (!static_cast<CManagerTabBar*>(GetTab(i).pBar.get())->HasBrowserWindow(browser->GetSafeHwnd())) continue;
    // Forced, so the Manager is laid out and focused again even when its tab is already the active
    // one.
    Activate(i, TRUE);
    return;
  }
}

void CModuleTabSet::CloseTab(int index) {
  // The Manager's tab is never closed this way; it goes in Destroy.
  if (index < 0 || index >= GetTabCount() || GetTabKind(index) == ModuleTab::kManager) return;
  // Asked before anything is taken apart, so a refusal leaves the tab as it was.
  if (!GetTab(index).pBar->CanClose()) return;
  // The main bar must let go of this tab bar before the bar is destroyed below.
  if (index == m_nActive) m_pMainBar->SetActiveModule(nullptr, nullptr);
  if (GetTab(index).nKind == ModuleTab::kRaw) ReleaseRawBars(GetTab(index));
  GetTab(index).pBar->CloseAllPanelViews();
  m_tabs.erase(m_tabs.begin() + index);
  // The panel gives up the closed tab's rebar; the next Activate hands it another.
  m_pReBarPanel->SetReBar(nullptr);
  TabsChanged();
  // The closed index leaves the order and the higher ones move down, as the tabs did in m_tabs.
  // With the order 2, 0, 3, 1, closing tab 1 leaves 2, 0, 3, which becomes 1, 0, 2.
  m_order.erase(std::remove(m_order.begin(), m_order.end(), index), m_order.end());
  for (int& position : m_order) {
    if (position > index) --position;
  }
  // With tab 3 active, closing tab 1 makes it tab 2. If the active tab itself went, -1 keeps
  // Activate from hiding whichever tab has moved into its index.
  if (m_nActive == index) {
    m_nActive = -1;
  } else if (m_nActive > index) {
    --m_nActive;
  }
  // If a background tab was closed, the front of the order is normally the tab already active, and
  // the forced call gives the rebar panel its rebar back. During a switch, Replace sees to the
  // next tab.
  if (!m_tabs.empty() && !m_bReplacing) Activate(m_order.front(), TRUE);
  RedrawTabs(RDW_INVALIDATE);
  // Closing the last tab ends the program.
  if (m_tabs.empty() && !m_bReplacing) ::PostMessageW(m_pFrame->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

void CModuleTabSet::CloseTabOfWindow(const CMasterTabBar* bar) {
  const int index = FindTabOfBar(bar);
  if (index >= 0) {
    // A bar shown on the second monitor has no entry in m_tabs; closing it means turning that
    // window off.
    CloseTab(index);
  } else if (m_pSecondMonitor != nullptr && bar != nullptr && bar == m_pSecondMonitor->GetHostedBar()) {
    ToggleSecondMonitor();
  }
}

void CModuleTabSet::CloseTabOfWindow(HWND window) {
  const int index = FindTabOfWindow(window);
  if (index >= 0) CloseTab(index);
}

int CModuleTabSet::GetTabKind(int index) const {
  // The answer of -1 lets callers pass m_nActive without checking first whether a tab is active.
  if (index < 0 || index >= GetTabCount()) return -1;
  return GetTab(index).nKind;
}

int CModuleTabSet::CountTabsOfKind(int kind) const {
  return static_cast<int>(
      std::count_if(m_tabs.begin(), m_tabs.end(), [kind](const auto& tab) { return tab->nKind == kind; }));
}

// ---- Tab texts ----

void CModuleTabSet::SetTabTexts(int index, const wchar_t* fullText, const wchar_t* caption) {
  if (index < 0 || index >= GetTabCount()) return;
  ModuleTab& tab = *m_tabs[static_cast<size_t>(index)];
  // Null texts are stored as empty ones and long texts are cut to the tab's buffers.
  CopyText(tab.szFullText, std::size(tab.szFullText), fullText != nullptr ? fullText : L"");
  CopyText(tab.szCaption, std::size(tab.szCaption), caption != nullptr ? caption : L"");
  TabsChanged();
  RedrawTabs(RDW_INVALIDATE);
}

void CModuleTabSet::SetActiveManagerTabTexts(const wchar_t* fullText, const wchar_t* caption) {
  if (GetActiveKind() == ModuleTab::kManager) SetTabTexts(m_nActive, fullText, caption);
}

// A null path shows just the module's name, while an empty one shows an editor's document as
// untitled. For C:\Photos\a.jpg with changes the caption is a.jpg* and the full text stays the
// whole path.
void CModuleTabSet::SetTabTitleOfBar(const CMasterTabBar* bar, const wchar_t* path, BOOL modified) {
  const int index = FindTabOfBar(bar);
  if (index < 0) return;
  const int kind = GetTabKind(index);
  wchar_t kindCaption[260] = {};
  GetKindCaption(kind, kindCaption, std::size(kindCaption));
  std::wstring caption = kindCaption;
  if (path != nullptr && path[0] != L'\0') {
    // Paths may come in either separator's form.
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c != L'\0'; ++c) {
      if (*c == L'\\' || *c == L'/') name = c + 1;
    }
    caption = name;
  } else if (path != nullptr && (kind == ModuleTab::kEditor || kind == ModuleTab::kVectorEditor)) {
    caption = LoadText(kUntitledDocument);
  }
  // The star marks a document, so a caption that is still the module's name gets none.
  if (caption != kindCaption && modified) caption += L"*";
  SetTabTexts(index, path != nullptr ? path : L"", caption.c_str());
}

void CModuleTabSet::SetTabFileName(HWND window, const wchar_t* path, BOOL modified) {
  const int index = FindTabOfWindow(window);
  if (index >= 0) SetTabTitleOfBar(GetTab(index).pBar.get(), path, modified);
}

HWND CModuleTabSet::GetBarHostWindow() const { return m_pToolbarHost != nullptr ? m_pToolbarHost->GetSafeHwnd() : nullptr; }

int CModuleTabSet::FindRawTab(HWND converter) const {
  const int index = FindTabOfWindow(converter);
  // The window must belong to a tab, and that tab must be a RAW one; otherwise the answer is -1
  // and SetRawTabTexts returns FALSE.
  return index >= 0 && GetTab(index).nKind == ModuleTab::kRaw ? index : -1;
}

BOOL CModuleTabSet::SetRawTabTexts(HWND converter, const wchar_t* fullText, const wchar_t* caption) {
  const int index = FindRawTab(converter);
  if (index < 0) return FALSE;
  SetTabTexts(index, fullText, caption);
  return TRUE;
}

// ---- The Manager forwards ----

CManagerTabBar* CModuleTabSet::GetActiveManagerBar() const {
  // The functions below build on this: with another module active they get null and do nothing or
  // return an empty value.
  if (GetActiveKind() != ModuleTab::kManager) return nullptr;
  return static_cast<CManagerTabBar*>(GetTab(m_nActive).pBar.get());
}

CKluBrowser* CModuleTabSet::GetActiveBrowser() const {
  CManagerTabBar* bar = GetActiveManagerBar();
  return bar != nullptr ? bar->GetActiveBrowser() : nullptr;
}

HWND CModuleTabSet::GetActiveBrowserWindow() const {
  CKluBrowser* browser = GetActiveBrowser();
  return browser != nullptr ? browser->GetSafeHwnd() : nullptr;
}

int CModuleTabSet::GetActiveBrowserCount() const {
  CManagerTabBar* bar = GetActiveManagerBar();
  return bar != nullptr ? static_cast<int>(bar->Browsers().size()) : 0;
}

int CModuleTabSet::GetActiveSplitMode() const {
  CManagerTabBar* bar = GetActiveManagerBar();
  return bar != nullptr ? bar->GetSplitMode() : 0;
}

void CModuleTabSet::SetActiveSplitMode(int mode) {
  CManagerTabBar* bar = GetActiveManagerBar();
  if (bar == nullptr) return;
  bar->SetSplitMode(mode);
  // Just the two split directions are remembered. Another mode is applied to the bar but leaves
  // the stored direction alone, so GetOrCreateBrowser splits again the way it was last split.
  if (mode == 1 || mode == 2) m_nBrowseSplitMode = mode;
}

void CModuleTabSet::FocusActiveBrowser() {
  if (HWND browser = GetActiveBrowserWindow()) ::SetFocus(browser);
}

void CModuleTabSet::FocusActiveView() {
  if (GetActiveBrowserWindow() != nullptr)
    FocusActiveBrowser();
  else
    FocusActiveTabBarPanel();
}

void CModuleTabSet::FocusTabBar() {
  if (m_nActive < 0) return;
  CMasterTabBar* bar = GetTab(m_nActive).pBar.get();
  // With a single panel there is nothing to choose in the bar, so the focus stays where it is.
  if (bar != nullptr && bar->GetPanelCount() > 1) ::SetFocus(bar->GetSafeHwnd());
}

void CModuleTabSet::FocusOtherBrowser() {
  CManagerTabBar* bar = GetActiveManagerBar();
  if (bar == nullptr || bar->Browsers().size() != 2) return;
  if (CKluBrowser* other = bar->FindOtherBrowser()) ::SetFocus(other->GetSafeHwnd());
}

CKluBrowser* CModuleTabSet::GetOrCreateBrowser() {
  CManagerTabBar* bar = GetActiveManagerBar();
  if (bar == nullptr) return nullptr;
  // With fewer than two browse panels a second one opens in the remembered direction; otherwise
  // the browser that is not active takes the focus and is returned. The result can be null in
  // either case.
  if (bar->GetBrowsePanelCount() < 2) return bar->OpenSecondBrowser(m_nBrowseSplitMode == 1);
  CKluBrowser* other = bar->FindOtherBrowser();
  if (other != nullptr) ::SetFocus(other->GetSafeHwnd());
  return other;
}

void CModuleTabSet::SetActiveBrowser(CKluBrowser* browser) {
  if (browser == nullptr) return;
  for (const auto& tab : m_tabs) {
    if (tab->nKind != ModuleTab::kManager) continue;
    auto* bar = static_cast<CManagerTabBar*>(tab->pBar.get());
    if (!bar->HasBrowserWindow(browser->GetSafeHwnd())) continue;
    bar->SetActiveBrowser(browser);
    // The menu follows the browser only when its Manager tab is the active one; a change in a
    // background tab leaves the menu's owner alone.
    if (bar == GetActiveManagerBar() && m_pMainBar) m_pMainBar->SetManagerMenuOwner(browser->GetSafeHwnd());
  }
}

void CModuleTabSet::OnBrowserActivated(CWnd* browser, IUnknown* /*folder*/) {
  // A window of another class casts to null, which SetActiveBrowser ignores.
  SetActiveBrowser(dynamic_cast<CKluBrowser*>(browser));
}

void CModuleTabSet::OnBrowserDestroyed(CKluBrowser* browser) {
  for (const auto& tab : m_tabs) {
    if (tab->nKind != ModuleTab::kManager) continue;
    auto* bar = static_cast<CManagerTabBar*>(tab->pBar.get());
    // The tab is found by window handle, so this has to be called while the browser still has its
    // window.
    if (bar->HasBrowserWindow(browser->GetSafeHwnd())) bar->OnBrowserDestroyed(browser);
  }
  // The Manager menu's commands go to the frame until another browser becomes the active one.
  if (m_pMainBar && m_pFrame != nullptr && m_pMainBar->GetManagerMenuOwner() == browser->GetSafeHwnd()) {
    m_pMainBar->SetManagerMenuOwner(m_pFrame->GetSafeHwnd());
  }
}

void CModuleTabSet::IsPanelShown(int panelType, CCmdUI* cmdUI) const {
  CManagerTabBar* bar = GetActiveManagerBar();
  if (bar != nullptr && cmdUI != nullptr) cmdUI->SetCheck(bar->FindPanelViewOfType(panelType) != nullptr ? 1 : 0);
}

uint32_t CModuleTabSet::GetActivePanelTypesShown() const {
  CManagerTabBar* bar = GetActiveManagerBar();
  uint32_t shown = 0;
  // One bit for each panel type from 0 to 31: with types 3 and 5 shown the result is 8 + 32 = 40.
  // Without an active Manager the loop does not run and the result is 0.
  for (int type = 0; bar != nullptr && type < 32; ++type) {
    if (bar->FindPanelViewOfType(type) != nullptr) shown |= 1u << type;
  }
  return shown;
}

void CModuleTabSet::TogglePanel(int panelType) {
  CManagerTabBar* bar = GetActiveManagerBar();
  if (bar == nullptr) return;
  if (bar->FindPanelViewOfType(panelType) != nullptr) {
    bar->ClosePanelOfType(panelType);
  } else {
    bar->ShowPanelOfType(panelType);
  }
}

void CModuleTabSet::ShowNextFilePage() {
  if (CManagerTabBar* bar = GetActiveManagerBar()) bar->ShowNextFilePage();
}

BOOL CModuleTabSet::OnManagerCommand(UINT command) {
  // A negative answer means that the command belongs to no panel, and the next tests get their
  // turn; SplitModeOfCommand below answers in the same way.
  if (const int panelType = PanelTypeOfCommand(command); panelType >= 0) {
    TogglePanel(panelType);
    return TRUE;
  }
  if (command == kNextFilePageCommand) {
    ShowNextFilePage();
    return TRUE;
  }
  if (command == kShowInViewerCommand || command == kShowInNewViewerCommand) {
    // The first command reuses a viewer and the second asks for a new one. This also works from
    // tabs other than the Manager.
    ShowActiveInViewer(command == kShowInViewerCommand);
    return TRUE;
  }
  if (const int mode = SplitModeOfCommand(command); mode >= 0) {
    SetActiveSplitMode(mode);
    return TRUE;
  }
  if (command == kOpenFocusedThroughTabCommand) {
    // The command counts as handled even when no browser is active to receive it.
    if (CKluBrowser* browser = GetActiveBrowser()) browser->SendMessage(WM_COMMAND, command, 0);
    return TRUE;
  }
  return FALSE;
}

// ---- Layout ----

int CModuleTabSet::FullScreenMode() const {
  // Outside full screen the answer is -1, which keeps it apart from mode 0, a real full-screen
  // mode.
  return m_pFrame != nullptr && m_pFrame->IsFullScreen() ? m_pFrame->GetFullScreenMode() : -1;
}

// The panel and the rebar inside it; a rebar that wraps its bands at the new width reports a
// new height, and the panel follows it once.
int CModuleTabSet::PlaceReBarPanel(int width, int height) {
  // Moving the panel can make its rebar report a new height, which comes back through
  // OnRebarHeightChange to Layout. The flag stops that inner call, so the layout does not enter
  // itself.
  m_bLayoutBusy = TRUE;
  m_pReBarPanel->MoveTo(0, m_nTop, width, height);
  m_bLayoutBusy = FALSE;
  const int placed = m_pReBarPanel->GetReBarHeight();
  // If 30 was asked for and the bands wrap to 58 at the new width, the panel moves a second time
  // with 58, and the module is placed below that.
  if (placed != height) {
    m_bLayoutBusy = TRUE;
    m_pReBarPanel->MoveTo(0, m_nTop, width, placed);
    m_bLayoutBusy = FALSE;
  }
  return placed;
}

void CModuleTabSet::Layout(BOOL relayout) {
  // Does nothing while a tab is being built, after Destroy or with no active tab; the Activate
  // that follows brings the layout up to date.
  if (m_bLayoutBusy || m_pFrame == nullptr || m_nActive < 0) return;
  const HWND frame = m_pFrame->GetSafeHwnd();
  RECT client{};
  ::GetClientRect(frame, &client);
  const int width = client.right - client.left;
  int height = 0;
  // In mode 2 the panel is in the full-screen bar, which places it when shown.
  if (FullScreenMode() != 2) {
    height = PlaceReBarPanel(width, m_pReBarPanel->GetReBarHeight());
  }
  ::RedrawWindow(m_pReBarPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  CMasterTabBar& bar = *GetTab(m_nActive).pBar;
  // With relayout the bar's window keeps its place and just the panels inside it are arranged
  // anew.
  if (relayout) {
    bar.LayoutPanels();
    return;
  }
  // With m_nTop at 40, a rebar height of 30 and a client bottom of 700, the module starts at 70
  // and is 630 high. In a frame too low for the bars the height stops at 0 instead of turning
  // negative.
  const int top = m_nTop + height;
  ::MoveWindow(bar.GetSafeHwnd(), 0, top, width, std::max(0, static_cast<int>(client.bottom) - top), TRUE);
}

void CModuleTabSet::RecalcLayout() {
  if (m_pFrame == nullptr || !m_pMainBar || m_pMainBar->GetSafeHwnd() == nullptr) return;
  const HWND frame = m_pFrame->GetSafeHwnd();
  // A main bar in the full-screen bar is placed when that bar is shown.
  if (::GetParent(m_pMainBar->GetSafeHwnd()) == frame) {
    RECT client{};
    ::GetClientRect(frame, &client);
    ::MoveWindow(m_pMainBar->GetSafeHwnd(), 0, 0, client.right - client.left, m_nTop, TRUE);
    ::RedrawWindow(m_pMainBar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  Layout(FALSE);
}

void CModuleTabSet::OnRebarHeightChange(const CMainReBarPanel* panel) {
  // The height may have changed in this window's panel or in that of the second monitor, and only
  // the window concerned is laid out.
  if (panel == m_pReBarPanel.get()) Layout(FALSE);
  if (m_pSecondMonitor != nullptr && panel == m_pSecondMonitor->GetReBarPanel()) m_pSecondMonitor->RecalcLayout();
}

void CModuleTabSet::OnSettingsChanged() {
  if (m_pMainBar) m_pMainBar->OnSettingsChanged();
  for (const auto& tab : m_tabs) tab->pBar->RefreshPanels();
}

void CModuleTabSet::OnExitSizeMove() {
  // Hidden tabs are included, so their panels are arranged before they are next shown.
  for (const auto& tab : m_tabs) tab->pBar->LayoutPanels();
}

void CModuleTabSet::Broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pMainBar && m_pMainBar->GetSafeHwnd() != nullptr) {
    // Frame activation goes to the windows inside the main bar; other messages go to the bar
    // itself. The tabs' descendants receive both sorts alike.
    if (message == WM_KLU_FRAMEACTIVATION) {
      m_pMainBar->SendMessageToDescendants(message, wParam, lParam, TRUE, FALSE);
    } else {
      m_pMainBar->SendMessage(message, wParam, lParam);
    }
  }
  for (const auto& tab : m_tabs) tab->pBar->SendMessageToDescendants(message, wParam, lParam, TRUE, FALSE);
}

void CModuleTabSet::RefreshMainBarButtons() {
  if (!m_pMainBar) return;
  m_pMainBar->ReloadMenus();
  m_pMainBar->RefreshToolBar();
}

void CModuleTabSet::SendToolbarMessage(WPARAM appearance) {
  for (const auto& tab : m_tabs) {
    // Just these two kinds get the message through their rebar, and a tab whose rebar has not been
    // stored yet is skipped.
    if ((tab->nKind == ModuleTab::kRaw || tab->nKind == ModuleTab::kVectorEditor) && tab->hReBar != nullptr) {
      ::SendMessageW(tab->hReBar, WM_KLU_LARGEICONS, appearance, 0);
    }
  }
}

void CModuleTabSet::FocusActiveTabBarPanel() {
  if (m_nActive >= 0) GetTab(m_nActive).pBar->FocusSinglePanel();
}

void CModuleTabSet::TabsChanged() {
  if (m_pMainBar) m_pMainBar->Tabs().RecalcTabWidth();
}

void CModuleTabSet::RedrawTabs(UINT flags) const {
  if (m_pMainBar) ::RedrawWindow(m_pMainBar->Tabs().GetSafeHwnd(), nullptr, nullptr, flags);
}

// ---- Keys ----

int CModuleTabSet::HandleKey(UINT key, LPARAM flags) {
  // While a modal dialog has the frame disabled, the keys belong to the dialog.
  if (m_pFrame == nullptr || !::IsWindowEnabled(m_pFrame->GetSafeHwnd())) return 0;
  // F11 (mode 0, with Ctrl mode 1) and F12 (mode 2) switch full screen with any number of tabs.
  if (key == VK_F11 && !(flags & kKeyReleased)) {
    m_pFrame->ToggleFullScreen(KeyDown(VK_CONTROL) ? 1 : 0);
    return 1;
  }
  if (key == VK_F12 && !(flags & kKeyReleased) && !KeyDown(VK_CONTROL)) {
    m_pFrame->ToggleFullScreen(2);
    return 1;
  }
  // With a single tab there is nothing to cycle through, and Ctrl+F4 goes on to the module.
  if (GetTabCount() < 2) return 0;
  if (flags & kKeyReleased) {
    if (key != VK_CONTROL || !m_bCycling) return 0;
    // Read before EndCycling, which sets the position back to 0.
    const int index = m_order[static_cast<size_t>(m_nCyclePos)];
    EndCycling();
    // Not forced: cycling round to the tab that is already active changes nothing.
    Activate(index, FALSE);
    // The release goes on, so that the thread's key state no longer holds Ctrl down.
    return 0;
  }
  if (!KeyDown(VK_CONTROL)) return 0;
  if (key == VK_F4) {
    // CloseTab ignores the Manager's tab, but the key counts as used all the same.
    CloseTab(m_nActive);
    return 1;
  }
  if (key != VK_TAB) return 0;
  m_bCycling = TRUE;
  const int count = static_cast<int>(m_order.size());
  // Walks the order of use and wraps at both ends without activating anything until Ctrl is
  // released. With the order 2, 0, 1, the first Ctrl+Tab goes to position 1, tab 0; with Shift it
  // goes from 0 to -1, which becomes 2, tab 1.
  m_nCyclePos += KeyDown(VK_SHIFT) ? -1 : 1;
  if (m_nCyclePos < 0) m_nCyclePos = count - 1;
  if (m_nCyclePos >= count) m_nCyclePos = 0;
  CMainTabCtrl& tabs = m_pMainBar->Tabs();
  tabs.m_nCycleTab = m_order[static_cast<size_t>(m_nCyclePos)];
  // RDW_UPDATENOW paints before the call returns, while m_nCycleTab still names the tab to mark. A
  // plain invalidation would paint after the reset below and show no mark.
  RedrawTabs(RDW_INVALIDATE | RDW_UPDATENOW);
  tabs.m_nCycleTab = -1;
  return 1;
}

void CModuleTabSet::EndCycling() {
  if (!m_bCycling) return;
  m_bCycling = FALSE;
  m_nCyclePos = 0;
  if (!m_pMainBar) return;
  m_pMainBar->Tabs().m_nCycleTab = -1;
  RedrawTabs(RDW_INVALIDATE);
}

// ---- Full screen ----

void CModuleTabSet::EnterFullScreen() {
  if (m_pFrame == nullptr || !m_pFSBar) return;
  HideFullScreenBar();
  // Mode 0 leaves both bars in the frame, mode 1 moves the main bar to the full-screen bar, and
  // mode 2 moves the rebar panel there too.
  const int mode = FullScreenMode();
  const HWND frame = m_pFrame->GetSafeHwnd();
  const HWND fsBar = m_pFSBar->GetSafeHwnd();
  ::SetParent(m_pMainBar->GetSafeHwnd(), mode >= 1 ? fsBar : frame);
  ::SetParent(m_pReBarPanel->GetSafeHwnd(), mode == 2 ? fsBar : frame);
  // The module comes up to where the bars that left the frame were.
  m_nTop = mode >= 1 ? 0 : m_pMainBar->GetFullHeight();
  // Follows the change of parents, because RecalcLayout places the main bar only while the frame
  // is its parent.
  RecalcLayout();
  ::RedrawWindow(m_pReBarPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CModuleTabSet::LeaveFullScreen() {
  if (m_pFrame == nullptr || !m_pFSBar) return;
  const HWND frame = m_pFrame->GetSafeHwnd();
  // Restored before RecalcLayout, which uses it both as the main bar's height and as the top of
  // what lies below.
  m_nTop = m_pMainBar->GetFullHeight();
  ::SetParent(m_pMainBar->GetSafeHwnd(), frame);
  ::SetParent(m_pReBarPanel->GetSafeHwnd(), frame);
  // The frame must have left full screen by now: Layout asks FullScreenMode and would still leave
  // the rebar panel out in mode 2.
  RecalcLayout();
  m_pMainBar->Layout();
  ::RedrawWindow(m_pMainBar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  ::RedrawWindow(m_pReBarPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CModuleTabSet::LayoutFullScreenBar(BOOL redraw) {
  if (m_pFrame == nullptr || !m_pFSBar) return;
  const int mode = FullScreenMode();
  RECT monitor{};
  GetWindowMonitorRect(&monitor, m_pFrame->GetSafeHwnd(), FALSE);
  const int mainHeight = m_pMainBar->GetFullHeight();
  // In the other modes the rebar panel is not in this bar and adds no height to it.
  const int rebarHeight = mode == 2 ? m_pReBarPanel->GetReBarHeight() : 0;
  const RECT rect = FSBarRect(monitor, mode, mainHeight, rebarHeight);
  const int width = rect.right - rect.left;
  ::SetWindowPos(m_pFSBar->GetSafeHwnd(), HWND_TOPMOST, rect.left, rect.top, width, rect.bottom - rect.top,
                 SWP_NOACTIVATE);
  ::MoveWindow(m_pMainBar->GetSafeHwnd(), 0, 0, width, mainHeight, TRUE);
  // The rebar panel sits directly below the main bar, in coordinates of the full-screen bar that
  // now holds both.
  if (mode == 2) m_pReBarPanel->MoveTo(0, mainHeight, width, rebarHeight);
  if (redraw) {
    ::RedrawWindow(m_pFSBar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

void CModuleTabSet::ShowFullScreenBar() {
  if (m_pFrame == nullptr || !m_pFSBar) return;
  // Sized and placed while still hidden, so it does not appear at its old place first. It is shown
  // without activation, so the focus stays in the module.
  LayoutFullScreenBar(FALSE);
  ::ShowWindow(m_pFSBar->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  ::RedrawWindow(m_pFSBar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  ::RedrawWindow(m_pReBarPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CModuleTabSet::HideFullScreenBar() {
  if (m_pFSBar && m_pFSBar->GetSafeHwnd() != nullptr) ::ShowWindow(m_pFSBar->GetSafeHwnd(), SW_HIDE);
}
