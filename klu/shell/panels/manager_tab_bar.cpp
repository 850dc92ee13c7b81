// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/manager_tab_bar.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/manager_rebar.h"
#include "klu/browser/panels/file_panel_view.h"
#include "klu/shell/panels/module_panel_views.h"
#include "klu/shell/panels/navigator_panel_view.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Keeps the Manager's panels and browsers arranged on top of the panel tree of the base class.
// LoadLayout empties the tree and fills it from the registry or from the default layout, and later
// changes go through CreatePanelView, which makes a view that its caller must then place in the
// tree. When a single panel is removed, OnPanelViewRemoving stores its position, and
// ShowPanelOfType and OpenSecondBrowser read it back. The list of browsers, the active browser and
// the split mode are shared state: adding, destroying or splitting browsers has to keep them in
// step with the close buttons and the rebar's command target.
constexpr float kNavigatorHeight = 0.66f;

// CreatePanelView relies on this check: an accepted type that it has no branch for becomes a file
// panel view, so a type added here needs its own branch there unless it is one.
bool IsManagerType(int type) {
  return type == kPanelNavigator || type == kPanelPreview || type == kPanelInformation || type == kPanelBrowse ||
         type == kPanelTasks;
}

}  // namespace

CManagerTabBar::CManagerTabBar() = default;

CManagerTabBar::~CManagerTabBar() {
  // The window goes while the rebar object still exists, since m_pReBar frees the object after
  // this body. The handle test covers a rebar whose window is already gone.
  if (m_pReBar && m_pReBar->GetSafeHwnd() != nullptr) m_pReBar->DestroyWindow();
}

std::wstring CManagerTabBar::GetPositionKey(int type) {
  const wchar_t* name = nullptr;
  switch (type) {
    case kPanelNavigator: name = L"Navigator"; break;
    case kPanelPreview: name = L"Preview"; break;
    case kPanelInformation: name = L"Information"; break;
    case kPanelBrowse: name = L"Browse"; break;
    case kPanelTasks: name = L"Tasks"; break;
    default: return {};
  }
  // The doubled backslashes are plain separators, so the 0 is a key name and not a terminator:
  // kPanelTasks gives Tabs\0\PosInfo\Tasks.
  return std::wstring(L"Tabs\\0\\PosInfo\\") + name;
}

// The switch sets the defaults, which are then passed as fallbacks for the stored values. With
// nothing stored, the preview gets row 0, position 1, under the navigator, and the task list row
// 2, position 1, under the information panel.
PanelDockInfo CManagerTabBar::LoadPanelPosition(int type) {
  PanelDockInfo info;
  // DockPanelView takes iRow as the index of a column under the root and iPos as the place inside
  // that column.
  info.iRow = 0;
  info.iPos = 0;
  switch (type) {
    case kPanelPreview: info.iPos = 1; break;
    case kPanelInformation: info.iRow = 2; break;
    case kPanelBrowse: info.fcx = info.fcy = 0.5f; break;
    case kPanelTasks:
      info.iRow = 2;
      info.iPos = 1;
      break;
    default: break;
  }
  const std::wstring key = GetPositionKey(type);
  if (key.empty()) return info;
  info.iRow = KbaLoadRegIntW(key.c_str(), L"iRow", info.iRow, INT32_MIN, INT32_MAX, 0);
  info.iPos = KbaLoadRegIntW(key.c_str(), L"iPos", info.iPos, INT32_MIN, INT32_MAX, 0);
  info.fcx = KbaLoadRegFloatW(key.c_str(), L"fcx", info.fcx, 0.0f, 1.0f, 0);
  info.fcy = KbaLoadRegFloatW(key.c_str(), L"fcy", info.fcy, 0.0f, 1.0f, 0);
  info.fRowSize = KbaLoadRegFloatW(key.c_str(), L"fRowSize", info.fRowSize, 0.0f, 1.0f, 0);
  return info;
}

// Needs the view still in the tree, because its position is read from there; RemovePanelView
// therefore calls it before taking the leaf out. SetSplitMode also calls it, with no removal, just
// to store the current share.
void CManagerTabBar::OnPanelViewRemoving(CPanelView* view, int /*index*/) {
  const std::wstring key = GetPositionKey(view->GetPanelType());
  CTabPanel* leaf = Root().FindPanelOfView(view);
  PanelDockInfo info;
  if (key.empty() || leaf == nullptr || !Root().GetDockInfo(view, &info)) return;
  if (view->GetPanelType() == kPanelBrowse) {
    const CTabPanel* area = leaf->Parent();
    // The stored share is the first browser's, whichever of the two is leaving: a second browser
    // with 0.4 of the width is saved as 0.6. Just the direction in use is written, so the share
    // for the other direction survives.
    const bool second = leaf->GetIndexInParent() == 1;
    if (area != nullptr && area->IsStacked()) {
      KbaSaveRegFloatW(key.c_str(), L"fcy", second ? 1.0f - info.fcy : info.fcy, 0);
    } else {
      KbaSaveRegFloatW(key.c_str(), L"fcx", second ? 1.0f - info.fcx : info.fcx, 0);
    }
    return;
  }
  KbaSaveRegIntW(key.c_str(), L"iRow", info.iRow, 0);
  KbaSaveRegIntW(key.c_str(), L"iPos", info.iPos, 0);
  KbaSaveRegFloatW(key.c_str(), L"fcx", info.fcx, 0);
  KbaSaveRegFloatW(key.c_str(), L"fcy", info.fcy, 0);
  KbaSaveRegFloatW(key.c_str(), L"fRowSize", info.fRowSize, 0);
}

// The view returned is registered with the bar but has no place in the tree yet; the caller
// inserts it and lays out the panels. Null means an unsupported type or a failed creation.
CPanelView* CManagerTabBar::CreatePanelView(int type) {
  if (!IsManagerType(type)) return nullptr;
  CPanelView* view = type == kPanelBrowse      ? new CBrowserPanelView
                     : type == kPanelNavigator ? static_cast<CPanelView*>(new CNavigatorPanelView)
                     : type == kPanelTasks     ? static_cast<CPanelView*>(new CTasksPanelView)
                                               : new CFilePanelPanelView;
  if (!view->CreatePanel(this, type)) {
    // The view has not reached AddPanel yet, so nothing else would free it.
    delete view;
    return nullptr;
  }
  AddPanel(view);
  if (type == kPanelBrowse) UpdateBrowserCloseButtons();
  if (type == kPanelPreview || type == kPanelInformation) UpdateFilePanelMenuButtons();
  return view;
}

// Runs after the view has left the panel list but before it is destroyed, so its type can still be
// read while FindPanelViewOfType no longer finds it.
void CManagerTabBar::OnPanelViewRemoved(CPanelView* view) {
  const int type = view->GetPanelType();
  if (type == kPanelPreview || type == kPanelInformation) UpdateFilePanelMenuButtons();
}

void CManagerTabBar::RefreshPanels() {
  for (int i = 0; i < GetPanelCount(); ++i) GetPanel(i)->RefreshContent();
}

void CManagerTabBar::SaveLayout(const wchar_t* key) {
  // Removing the old key first keeps entries of a larger earlier layout from mixing with the new
  // one.
  KbaDeleteRegKeyRecursiveW(key, 0);
  Root().Save(key);
  KbaSaveRegIntW(key, L"version", kLayoutVersion, 0);
}

void CManagerTabBar::LoadLayout(const wchar_t* key) {
  // Without a key the default layout is built.
  const int version = key ? KbaLoadRegIntW(key, L"version", -1, INT32_MIN, INT32_MAX, 0) : -1;
  // A PanelCount of -1 stands for a missing value, so a key that holds a version but no panels
  // still leads to the default layout.
  const bool stored = key && KbaLoadRegIntW(key, L"PanelCount", -1, INT32_MIN, INT32_MAX, 0) != -1;
  // The high bit is set while the key is down: holding F8 during loading ignores the stored
  // layout.
  const bool discard = (::GetAsyncKeyState(VK_F8) & 0x8000) != 0;
  ClearPanels();
  if (version == kLayoutVersion && stored && !discard) {
    Root().Load(key);
    // A damaged store that yields no browser would leave a Manager that cannot browse.
    if (GetBrowsePanelCount() == 0) {
      // Panels that did load must go first, or the default layout would add a second set beside
      // them.
      ClearPanels();
      BuildDefaultLayout();
    }
  } else {
    BuildDefaultLayout();
  }
  LayoutPanels();
}

// The order of insertion gives the columns: navigator 0, browser 1, information 2. These match the
// defaults in LoadPanelPosition, so a panel closed and shown again lands in the same column.
void CManagerTabBar::BuildDefaultLayout() {
  auto create = [this](int type) {
    CPanelView* view = CreatePanelView(type);
    if (view != nullptr) view->ResetSettings();
    return view;
  };
  if (CPanelView* navigator = create(kPanelNavigator)) InsertPanelAsColumn(navigator)->SetFractionY(kNavigatorHeight);
  if (CPanelView* browser = create(kPanelBrowse)) InsertPanelAsColumn(browser);
  if (CPanelView* information = create(kPanelInformation)) InsertPanelAsColumn(information);
  // The preview has no column of its own; it goes to position 1 of the first column, below the
  // navigator, which is why a column must exist by now.
  if (CPanelView* preview = create(kPanelPreview); preview != nullptr && Root().ChildCount() > 0) {
    Root().Child(0)->InsertIntoGroup(preview, 1, nullptr);
  }
}

void CManagerTabBar::ShowPanelOfType(int type) {
  CPanelView* view = CreatePanelView(type);
  if (view == nullptr) return;
  view->ResetSettings();
  DockPanelView(view, LoadPanelPosition(type));
}

void CManagerTabBar::ClosePanelOfType(int type) {
  // RemovePanelView refuses to remove the last panel of the bar, so the panel can still be there
  // afterwards.
  if (CPanelView* view = FindPanelViewOfType(type)) RemovePanelView(view);
}

void CManagerTabBar::ShowNextFilePage() {
  CPanelView* preview = FindPanelViewOfType(kPanelPreview);
  CPanelView* information = FindPanelViewOfType(kPanelInformation);
  // Comparing the two null tests is an exclusive or: with both panels open, or neither, nothing
  // happens.
  if ((preview == nullptr) != (information == nullptr)) (preview != nullptr ? preview : information)->ShowNextPage();
}

int CManagerTabBar::GetBrowsePanelCount() {
  CTabPanel* area = Root().FindPanelOfType(CTabPanel::kBrowserArea);
  return area != nullptr ? area->CountPanelsOfType(kPanelBrowse) : 0;
}

void CManagerTabBar::UpdateSplitMode() {
  CTabPanel* area = Root().FindPanelOfType(CTabPanel::kBrowserArea);
  const int count = GetBrowsePanelCount();
  if (count == 1) {
    m_nSplitMode = 0;
  } else if (count == 2) {
    // A count of 2 implies that the area exists, since the count is 0 without one. Counts other
    // than 1 and 2 leave the mode as it was.
    m_nSplitMode = area->IsStacked() ? 1 : 2;
  }
}

void CManagerTabBar::UpdateBrowserCloseButtons() {
  for (int i = 0; i < GetPanelCount(); ++i) {
    if (GetPanel(i)->GetPanelType() == kPanelBrowse) GetPanel(i)->ShowCloseButton(m_browsers.size() > 1);
  }
}

void CManagerTabBar::UpdateFilePanelMenuButtons() {
  CPanelView* preview = FindPanelViewOfType(kPanelPreview);
  CPanelView* information = FindPanelViewOfType(kPanelInformation);
  if (preview != nullptr) preview->ShowMenuButton(information == nullptr);
  if (information != nullptr) information->ShowMenuButton(preview == nullptr);
}

void CManagerTabBar::RebuildRebarBands(int bar, BOOL iconSizeChanged, int iconSizeMode) {
  if (m_pReBar != nullptr && m_pReBar->GetSafeHwnd() != nullptr) {
    m_pReBar->OnOptionsChanged(bar, iconSizeChanged, iconSizeMode);
  }
}

void CManagerTabBar::ShowRebarBand(int bar, BOOL show) {
  if (m_pReBar != nullptr && m_pReBar->GetSafeHwnd() != nullptr) m_pReBar->ShowToolBar(bar, show);
}

BOOL CManagerTabBar::ClearPanels() {
  // While the closing flag is set, OnBrowserDestroyed does not move the focus to a browser that is
  // about to be destroyed as well. This path goes through DestroyPanels, which stores no panel
  // positions.
  SetClosing(TRUE);
  DestroyPanels();
  SetClosing(FALSE);
  return TRUE;
}

void CManagerTabBar::SetSplitMode(int mode) {
  CTabPanel* area = Root().FindPanelOfType(CTabPanel::kBrowserArea);
  const int count = GetBrowsePanelCount();
  if (mode == m_nSplitMode || area == nullptr || (count != 1 && count != 2)) return;
  if (m_nSplitMode == 0 && count == 1 && mode != 0) {
    OpenSecondBrowser(mode == 1);
  } else if (m_nSplitMode != 0 && mode != 0 && count == 2) {
    // Turning the split keeps both browsers. The share of the old direction is saved, then both
    // are read back: going from side by side at 0.7 to stacked stores fcx 0.7 and uses the last
    // stored fcy, or 0.5.
    OnPanelViewRemoving(area->GetChildView(0), 0);
    const PanelDockInfo info = LoadPanelPosition(kPanelBrowse);
    area->SetSplit(mode == 1, &info);
    LayoutPanels();
  } else if (mode == 0) {
    // The browser that is not active is the one closed, so the user keeps the one in use.
    if (CKluBrowser* other = FindOtherBrowser()) RemovePanelView(FindBrowserPanel(other));
  }
  m_nSplitMode = mode;
}

CKluBrowser* CManagerTabBar::OpenSecondBrowser(BOOL stacked) {
  CTabPanel* area = Root().FindPanelOfType(CTabPanel::kBrowserArea);
  if (area == nullptr) return nullptr;
  CKluBrowser* source = m_pActiveBrowser;
  auto* view = dynamic_cast<CBrowserPanelView*>(CreatePanelView(kPanelBrowse));
  if (view == nullptr) return nullptr;
  // The new browser takes the view of the active one and opens its folder.
  if (view->GetFrame() != nullptr) view->GetFrame()->InitFrom(source, nullptr);
  // This is the share saved when a browser was last closed or the split last turned; with nothing
  // stored it is 0.5, an even split.
  const PanelDockInfo info = LoadPanelPosition(kPanelBrowse);
  area->InsertSecond(view, stacked, &info);
  UpdateSplitMode();
  LayoutPanels();
  view->FocusContent();
  return view->GetFrame();
}

void CManagerTabBar::FocusSinglePanel() {
  CKluBrowser* browser = m_pActiveBrowser != nullptr ? m_pActiveBrowser : m_browsers.empty() ? nullptr : m_browsers[0];
  if (browser != nullptr) ::SetFocus(browser->GetSafeHwnd());
}

HWND CManagerTabBar::GetSinglePanelWindow() {
  return m_pActiveBrowser != nullptr ? m_pActiveBrowser->GetSafeHwnd() : nullptr;
}

void CManagerTabBar::AddBrowser(CKluBrowser* browser) {
  // The list holds plain pointers, so OnBrowserDestroyed has to take each browser out before its
  // object goes away.
  m_browsers.push_back(browser);
  if (m_pActiveBrowser == nullptr) SetActiveBrowser(browser);
}

void CManagerTabBar::SetActiveBrowser(CKluBrowser* browser) {
  m_pActiveBrowser = browser;
  if (m_pReBar) m_pReBar->SetCommandTarget(browser);
}

HWND CManagerTabBar::CreateManagerRebar(const RECT& rect, CWnd* host) {
  auto rebar = std::make_unique<CKluManagerReBar>();
  // A browser made active before the rebar existed is picked up here, as SetActiveBrowser had no
  // rebar to tell then.
  CWnd* target = m_pActiveBrowser != nullptr ? static_cast<CWnd*>(m_pActiveBrowser) : AfxGetMainWnd();
  if (host == nullptr || !rebar->Create(rect, host, CKluManagerReBar::kControlId, target)) return nullptr;
  rebar->ShowWindow(SW_SHOW);
  // The member changes after a successful creation; on failure the new object is freed and
  // m_pReBar stays as it was.
  m_pReBar = std::move(rebar);
  return m_pReBar->GetSafeHwnd();
}

void CManagerTabBar::OnBrowserDestroyed(CKluBrowser* browser) {
  if (m_pActiveBrowser == browser) m_pActiveBrowser = nullptr;
  // Without a browser of its own the rebar works for the main window.
  if (m_pReBar) m_pReBar->SetCommandTarget(AfxGetMainWnd());
  // The browser must leave the list before the lines below, which take the front entry as the next
  // focus and use the size for the split mode and the close buttons.
  m_browsers.erase(std::remove(m_browsers.begin(), m_browsers.end(), browser), m_browsers.end());
  if (!m_browsers.empty() && !IsClosing()) ::SetFocus(m_browsers.front()->GetSafeHwnd());
  if (m_browsers.size() == 1) m_nSplitMode = 0;
  UpdateBrowserCloseButtons();
}

BOOL CManagerTabBar::HasBrowserWindow(HWND window) const {
  return std::any_of(m_browsers.begin(), m_browsers.end(),
                     [window](const CKluBrowser* browser) { return browser->GetSafeHwnd() == window; });
}

CKluBrowser* CManagerTabBar::FindOtherBrowser() const {
  // Returns the first browser in creation order that is not active. Without an active browser that
  // is simply the first one; with a single, active browser it is null.
  const auto found = std::find_if(m_browsers.begin(), m_browsers.end(),
                                  [this](const CKluBrowser* browser) { return browser != m_pActiveBrowser; });
  return found == m_browsers.end() ? nullptr : *found;
}

CPanelView* CManagerTabBar::FindBrowserPanel(const CKluBrowser* browser) const {
  for (int i = 0; i < GetPanelCount(); ++i) {
    auto* view = dynamic_cast<CBrowserPanelView*>(GetPanel(i));
    if (view != nullptr && view->GetFrame() == browser) return view;
  }
  return nullptr;
}
