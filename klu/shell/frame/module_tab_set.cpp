// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/module_tab_set.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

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
// The Manager's panel commands: the panel type each shows or closes.
constexpr struct {
  UINT command;
  int panelType;
} kPanelCommands[] = {
    {10529, kPanelNavigator}, {10537, kPanelPreview}, {10536, kPanelInformation}, {10520, kPanelTasks}};
constexpr UINT kNextFilePageCommand = 10540;
// The browser split commands: one browser, two side by side, two stacked.
constexpr struct {
  UINT command;
  int mode;
} kSplitCommands[] = {{10507, 0}, {10505, 1}, {10508, 2}};
constexpr wchar_t kBrowseKey[] = L"Windows\\Browse";
constexpr wchar_t kBrowseSplitMode[] = L"BrowseSplitMode";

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

constexpr LPARAM kKeyReleased = static_cast<LPARAM>(1) << 31;

bool KeyDown(int key) { return GetKeyState(key) < 0; }

// The thread's keys reach the tabs first; a key they use goes no further. Only a key message
// being taken from the queue counts: one that is only looked at (HC_NOREMOVE) comes again.
LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && GetCapture() == nullptr && theModuleTabSet.HandleKey(static_cast<UINT>(wParam), lParam)) {
    return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CopyText(wchar_t* out, size_t size, const wchar_t* text) {
  if (size == 0) return;
  wcsncpy(out, text, size - 1);
  out[size - 1] = L'\0';
}

}  // namespace

CModuleTabSet::CModuleTabSet() = default;
CModuleTabSet::~CModuleTabSet() = default;

BOOL CModuleTabSet::Create(CMainFrame* frame, CKluCoordinator* coordinator) {
  if (frame == nullptr || frame->GetSafeHwnd() == nullptr) return FALSE;
  m_pFrame = frame;
  m_pCoordinator = coordinator;
  m_pMainBar = std::make_unique<CMainBar>();
  if (!m_pMainBar->Create(frame)) return FALSE;
  m_nTop = m_pMainBar->GetFullHeight();
  m_pReBarPanel = std::make_unique<CMainReBarPanel>();
  if (!m_pReBarPanel->Create(frame)) return FALSE;
  m_pFSBar = std::make_unique<CMainFSBar>();
  if (!m_pFSBar->Create(frame, RECT{0, 0, 100, 100})) return FALSE;
  if (m_hKeyboardHook == nullptr) {
    m_hKeyboardHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, GetCurrentThreadId());
  }
  const int split = KbaLoadRegIntW(kBrowseKey, kBrowseSplitMode, m_nBrowseSplitMode, INT32_MIN, INT32_MAX, 0);
  m_nBrowseSplitMode = std::clamp(split, 1, 2);
  return TRUE;
}

void CModuleTabSet::Destroy() {
  if (m_hKeyboardHook != nullptr) UnhookWindowsHookEx(m_hKeyboardHook);
  m_hKeyboardHook = nullptr;
  m_bCycling = FALSE;
  m_nCyclePos = 0;
  for (const auto& tab : m_tabs) {
    tab->pBar->SetClosing(TRUE);
    if (tab->nKind != ModuleTab::kManager) continue;
    static_cast<CManagerTabBar*>(tab->pBar.get())->SaveLayout(CManagerTabBar::kLayoutKey);
  }
  while (!m_tabs.empty()) {
    m_tabs.back()->pBar->RemoveAllPanels();
    m_tabs.pop_back();
  }
  m_order.clear();
  m_nActive = -1;
  if (m_pFrame != nullptr) KbaSaveRegIntW(kBrowseKey, kBrowseSplitMode, m_nBrowseSplitMode, 0);
  if (m_pMainBar) m_pMainBar->DestroyWindow();
  if (m_pReBarPanel) m_pReBarPanel->DestroyWindow();
  if (m_pFSBar) m_pFSBar->DestroyWindow();
  m_pMainBar.reset();
  m_pReBarPanel.reset();
  m_pFSBar.reset();
  m_pFrame = nullptr;
  m_pCoordinator = nullptr;
}

BOOL CModuleTabSet::CanCloseAll() {
  for (const auto& tab : m_tabs) tab->pBar->SetClosing(TRUE);
  const bool all = std::all_of(m_tabs.begin(), m_tabs.end(), [](const auto& tab) { return tab->pBar->CanClose(); });
  if (!all) {
    for (const auto& tab : m_tabs) tab->pBar->SetClosing(FALSE);
  }
  return all ? TRUE : FALSE;
}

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
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  CopyText(caption, size, text.GetString());
}

void CModuleTabSet::AddTab(std::unique_ptr<CMasterTabBar> bar, int kind) {
  ::ShowWindow(bar->GetSafeHwnd(), SW_HIDE);
  auto tab = std::make_unique<ModuleTab>();
  tab->pBar = std::move(bar);
  tab->nKind = kind;
  tab->nIcon = IconOfKind(kind);
  GetKindCaption(kind, tab->szCaption, std::size(tab->szCaption));
  m_tabs.push_back(std::move(tab));
  m_order.push_back(GetTabCount() - 1);
  TabsChanged();
  Activate(GetTabCount() - 1, TRUE);
}

// The bar of a module with one panel, which registers its module frame with the options record.
template <typename Bar, typename Module>
Module* CModuleTabSet::OpenSinglePanelTab(int kind, Module* (Bar::*createPanel)()) {
  if (m_pFrame == nullptr) return nullptr;
  m_bLayoutBusy = TRUE;
  auto bar = std::make_unique<Bar>();
  Module* module = bar->Create(m_pFrame, kind) ? ((*bar).*createPanel)() : nullptr;
  m_bLayoutBusy = FALSE;
  if (module == nullptr) {
    if (bar->GetSafeHwnd() != nullptr) bar->RemoveAllPanels();
    return nullptr;
  }
  AddTab(std::move(bar), kind);
  return module;
}

// The Manager's bar reads its stored layout (or builds the default one) and its split mode; its
// browser panels register their browsers with the options record.
CKluBrowser* CModuleTabSet::OpenManagerTab() {
  if (m_pFrame == nullptr) return nullptr;
  m_bLayoutBusy = TRUE;
  auto bar = std::make_unique<CManagerTabBar>();
  const BOOL created = bar->Create(m_pFrame, CMasterTabBar::kManager);
  if (created) {
    bar->LoadLayout(CManagerTabBar::kLayoutKey);
    bar->UpdateSplitMode();
  }
  m_bLayoutBusy = FALSE;
  if (!created) return nullptr;
  CKluBrowser* browser = bar->GetActiveBrowser();
  AddTab(std::move(bar), ModuleTab::kManager);
  return browser;
}

CKluEditor* CModuleTabSet::OpenEditorTab() {
  return OpenSinglePanelTab(ModuleTab::kEditor, &CEditorTabBar::CreateEditorPanel);
}
CKluVectorEditor* CModuleTabSet::OpenVectorEditorTab() {
  return OpenSinglePanelTab(ModuleTab::kVectorEditor, &CVectorEditorTabBar::CreateVectorEditorPanel);
}
CKluViewer* CModuleTabSet::OpenViewerTab() {
  return OpenSinglePanelTab(ModuleTab::kViewer, &CViewerTabBar::CreateViewerPanel);
}

void CModuleTabSet::Activate(int index, BOOL force) {
  if (index < 0 || index >= GetTabCount() || (!force && index == m_nActive)) return;
  if (m_nActive >= 0 && m_nActive < GetTabCount()) {
    const ModuleTab& old = GetTab(m_nActive);
    ::ShowWindow(old.pBar->GetSafeHwnd(), SW_HIDE);
    old.pBar->SendMessageToDescendants(WM_KLU_TABDEACTIVATED, 0, 0, TRUE, FALSE);
    if (old.hReBar != nullptr) ::ShowWindow(old.hReBar, SW_HIDE);
  }
  m_nActive = index;
  const ModuleTab& tab = GetTab(index);
  m_pReBarPanel->SetReBar(tab.hReBar);
  Layout();
  m_pMainBar->SetActiveModule(tab.pBar.get(), tab.hMainBarTool);
  ::ShowWindow(tab.pBar->GetSafeHwnd(), SW_SHOW);
  if (tab.hReBar != nullptr) ::ShowWindow(tab.hReBar, SW_SHOW);
  ::InvalidateRect(m_pMainBar->Tabs().GetSafeHwnd(), nullptr, FALSE);
  ::RedrawWindow(m_pFrame->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  tab.pBar->SendMessageToDescendants(WM_KLU_TABACTIVATED, 0, 0, TRUE, FALSE);
  m_order.erase(std::remove(m_order.begin(), m_order.end(), index), m_order.end());
  m_order.insert(m_order.begin(), index);
  FocusActive();
}

void CModuleTabSet::CloseTab(int index) {
  if (index < 0 || index >= GetTabCount() || GetTabKind(index) == ModuleTab::kManager) return;
  GetTab(index).pBar->RemoveAllPanels();
  m_tabs.erase(m_tabs.begin() + index);
  m_pReBarPanel->SetReBar(nullptr);
  m_order.erase(std::remove(m_order.begin(), m_order.end(), index), m_order.end());
  for (int& position : m_order) {
    if (position > index) --position;
  }
  if (m_nActive == index) {
    m_nActive = -1;
  } else if (m_nActive > index) {
    --m_nActive;
  }
  TabsChanged();
  if (!m_tabs.empty()) Activate(m_order.front(), TRUE);
  ::InvalidateRect(m_pMainBar->Tabs().GetSafeHwnd(), nullptr, FALSE);
  if (m_tabs.empty()) ::PostMessageW(m_pFrame->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

int CModuleTabSet::GetTabKind(int index) const {
  if (index < 0 || index >= GetTabCount()) return -1;
  return GetTab(index).nKind;
}

int CModuleTabSet::CountTabsOfKind(int kind) const {
  return static_cast<int>(
      std::count_if(m_tabs.begin(), m_tabs.end(), [kind](const auto& tab) { return tab->nKind == kind; }));
}

CKluBrowser* CModuleTabSet::GetActiveBrowser() const {
  CManagerTabBar* bar = GetActiveManagerBar();
  return bar != nullptr ? bar->GetActiveBrowser() : nullptr;
}

CManagerTabBar* CModuleTabSet::GetActiveManagerBar() const {
  if (GetActiveKind() != ModuleTab::kManager) return nullptr;
  return static_cast<CManagerTabBar*>(GetTab(m_nActive).pBar.get());
}

BOOL CModuleTabSet::OnManagerCommand(UINT command) {
  CManagerTabBar* bar = GetActiveManagerBar();
  for (const auto& entry : kPanelCommands) {
    if (entry.command != command) continue;
    if (bar == nullptr) return TRUE;
    if (bar->FindPanelOfType(entry.panelType) != nullptr) {
      bar->ClosePanelOfType(entry.panelType);
    } else {
      bar->ShowPanelOfType(entry.panelType);
    }
    return TRUE;
  }
  if (command == kNextFilePageCommand) {
    if (bar != nullptr) bar->ShowNextFilePage();
    return TRUE;
  }
  for (const auto& entry : kSplitCommands) {
    if (entry.command != command) continue;
    if (bar == nullptr) return TRUE;
    bar->SetSplitMode(entry.mode);
    if (entry.mode != 0) m_nBrowseSplitMode = entry.mode;
    return TRUE;
  }
  return FALSE;
}


void CModuleTabSet::Layout() {
  if (m_bLayoutBusy || m_pFrame == nullptr || m_nActive < 0) return;
  RECT client{};
  ::GetClientRect(m_pFrame->GetSafeHwnd(), &client);
  const int width = client.right - client.left;
  // A bar in the full-screen bar is placed when that bar is shown.
  const HWND frame = m_pFrame->GetSafeHwnd();
  if (::GetParent(m_pMainBar->GetSafeHwnd()) == frame) {
    ::MoveWindow(m_pMainBar->GetSafeHwnd(), 0, 0, width, m_nTop, TRUE);
  }
  int rebarHeight = 0;
  if (::GetParent(m_pReBarPanel->GetSafeHwnd()) == frame) {
    m_bLayoutBusy = TRUE;
    rebarHeight = m_pReBarPanel->GetReBarHeight();
    m_pReBarPanel->MoveTo(0, m_nTop, width, rebarHeight);
    m_bLayoutBusy = FALSE;
  }
  const int top = m_nTop + rebarHeight;
  ::MoveWindow(GetTab(m_nActive).pBar->GetSafeHwnd(), 0, top, width, std::max(0, client.bottom - top), TRUE);
}

void CModuleTabSet::Broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pMainBar && m_pMainBar->GetSafeHwnd() != nullptr) {
    m_pMainBar->SendMessage(message, wParam, lParam);
    m_pMainBar->SendMessageToDescendants(message, wParam, lParam, TRUE, FALSE);
  }
  for (const auto& tab : m_tabs) {
    tab->pBar->SendMessage(message, wParam, lParam);
    tab->pBar->SendMessageToDescendants(message, wParam, lParam, TRUE, FALSE);
  }
}

void CModuleTabSet::FocusActive() {
  if (m_nActive >= 0) GetTab(m_nActive).pBar->FocusPanel();
}

void CModuleTabSet::TabsChanged() {
  if (m_pMainBar) m_pMainBar->Tabs().RecalcTabWidth();
}

int CModuleTabSet::HandleKey(UINT key, LPARAM flags) {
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
  if (GetTabCount() < 2) return 0;
  if (flags & kKeyReleased) {
    if (key != VK_CONTROL || !m_bCycling) return 0;
    const int index = m_order[static_cast<size_t>(m_nCyclePos)];
    EndCycling();
    Activate(index, FALSE);
    // The release goes on, so that the thread's key state no longer holds Ctrl down.
    return 0;
  }
  if (!KeyDown(VK_CONTROL)) return 0;
  if (key == VK_F4) {
    CloseTab(m_nActive);
    return 1;
  }
  if (key != VK_TAB) return 0;
  m_bCycling = TRUE;
  const int count = static_cast<int>(m_order.size());
  m_nCyclePos += KeyDown(VK_SHIFT) ? -1 : 1;
  if (m_nCyclePos < 0) m_nCyclePos = count - 1;
  if (m_nCyclePos >= count) m_nCyclePos = 0;
  CMainTabCtrl& tabs = m_pMainBar->Tabs();
  tabs.m_nCycleTab = m_order[static_cast<size_t>(m_nCyclePos)];
  ::RedrawWindow(tabs.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  tabs.m_nCycleTab = -1;
  return 1;
}

void CModuleTabSet::EndCycling() {
  if (!m_bCycling) return;
  m_bCycling = FALSE;
  m_nCyclePos = 0;
  if (!m_pMainBar) return;
  m_pMainBar->Tabs().m_nCycleTab = -1;
  ::InvalidateRect(m_pMainBar->Tabs().GetSafeHwnd(), nullptr, FALSE);
}

void CModuleTabSet::PlaceFullScreenBars(int mode, BOOL on) {
  if (m_pFrame == nullptr || !m_pFSBar) return;
  HideFullScreenBar();
  const HWND frame = m_pFrame->GetSafeHwnd();
  const HWND fsBar = m_pFSBar->GetSafeHwnd();
  ::SetParent(m_pMainBar->GetSafeHwnd(), on && mode >= 1 ? fsBar : frame);
  ::SetParent(m_pReBarPanel->GetSafeHwnd(), on && mode == 2 ? fsBar : frame);
  m_nTop = on && mode >= 1 ? 0 : m_pMainBar->GetFullHeight();
  Layout();
  ::RedrawWindow(m_pMainBar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  ::RedrawWindow(m_pReBarPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CModuleTabSet::ShowFullScreenBar(int mode) {
  if (m_pFrame == nullptr || !m_pFSBar) return;
  RECT monitor{};
  GetWindowMonitorRect(&monitor, m_pFrame->GetSafeHwnd(), FALSE);
  const int mainHeight = m_pMainBar->GetFullHeight();
  const int rebarHeight = mode == 2 ? m_pReBarPanel->GetReBarHeight() : 0;
  const RECT rect = FSBarRect(monitor, mode, mainHeight, rebarHeight);
  const int width = rect.right - rect.left;
  ::SetWindowPos(m_pFSBar->GetSafeHwnd(), HWND_TOPMOST, rect.left, rect.top, width, rect.bottom - rect.top,
                 SWP_NOACTIVATE);
  ::MoveWindow(m_pMainBar->GetSafeHwnd(), 0, 0, width, mainHeight, TRUE);
  if (mode == 2) m_pReBarPanel->MoveTo(0, mainHeight, width, rebarHeight);
  ::ShowWindow(m_pFSBar->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  ::RedrawWindow(m_pFSBar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CModuleTabSet::HideFullScreenBar() {
  if (m_pFSBar && m_pFSBar->GetSafeHwnd() != nullptr) ::ShowWindow(m_pFSBar->GetSafeHwnd(), SW_HIDE);
}
