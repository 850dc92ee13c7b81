// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/navigator_panel_view.h"

#include <iterator>

#include "kba/registry.h"
#include "klu/browser/navigator_window.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

namespace {

// Borrows the coordinator's navigator window for a panel and keeps three tabs in step with its
// mode. Creating the content moves the window in; destroying it only hides and detaches the
// window. The mode changes from two sides: a tab click sets it and passes it to the navigator,
// while a change made in the navigator is only recorded here. Both note the last folder-tree mode
// before overwriting the current one and then run SyncTabs. The caption order below must match the
// tab indices used there.
constexpr UINT kTabCaptions[] = {30918, 30916, 30917};
constexpr wchar_t kTreeModeValue[] = L"OldShellNavigatorMode";
// The folder tree's roots, the shown one checked.
constexpr UINT kTreeRootsMenu = 2041;

bool IsTreeMode(int mode) { return mode >= 1 && mode <= 7; }

// Null without a navigator, and also when the window is of another class; the mode and state calls
// are then skipped.
CKluNavigator* HostOf(CWnd* navigator) { return dynamic_cast<CKluNavigator*>(navigator); }

}  // namespace

void CNavigatorPanelView::CreateContent() {
  const CKluCoordinator* coordinator = GetCoordinator();
  CWnd* navigator = coordinator != nullptr ? coordinator->GetNavigator() : nullptr;
  // Without a live navigator window the panel stays empty, and the later methods find a null
  // pointer.
  if (navigator == nullptr || !::IsWindow(navigator->GetSafeHwnd())) return;
  m_pNavigator = navigator;
  ::SetParent(navigator->GetSafeHwnd(), m_hWnd);
  ::ShowWindow(navigator->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  SetContent(navigator->GetSafeHwnd());
}

void CNavigatorPanelView::DestroyContent() {
  if (m_pNavigator == nullptr) return;
  // The window may already be gone, but the navigator object itself must still exist at this
  // point.
  if (const HWND navigator = m_pNavigator->GetSafeHwnd(); ::IsWindow(navigator)) {
    ::ShowWindow(navigator, SW_HIDE);
    ::SetParent(navigator, nullptr);
  }
  SetContent(nullptr);
  m_pNavigator = nullptr;
}

void CNavigatorPanelView::CreateCaptionControls() {
  if (CreateTabStrip(kTabCaptions, static_cast<int>(std::size(kTabCaptions)))) GetTabStrip()->SelectTab(0);
  CreateMenuButton(FALSE);
}

void CNavigatorPanelView::OnMenuButton() {
  if (m_pNavigator != nullptr) TrackMenuOfButton(kTreeRootsMenu, m_pNavigator->GetSafeHwnd(), true);
}

void CNavigatorPanelView::UpdateMenuButton() {
  if (m_pNavigator != nullptr) CaptionMenuButton(kTreeRootsMenu, m_pNavigator->GetSafeHwnd());
}

RECT CNavigatorPanelView::GetContentRect() const {
  RECT rect = CPanelView::GetContentRect();
  // Keeps the bottom free for the tab strip, which is CaptionHeight() - 1 high, with 5 pixels to
  // spare.
  rect.bottom -= CaptionHeight() + 4;
  return rect;
}

void CNavigatorPanelView::OnTabSelected(int index) {
  if (index < 0 || index > 2) return;
  // Must come before the mode changes. From tree mode 3, a click on the timeline stores 3 and sets
  // mode 8; a later click on the first tab returns to 3.
  if (IsTreeMode(m_nMode)) m_nTreeMode = m_nMode;
  m_nMode = index == 0 ? m_nTreeMode : index == 1 ? kTimelineMode : kFavouritesMode;
  SyncTabs();
  if (CKluNavigator* host = HostOf(m_pNavigator)) host->SetMode(m_nMode, 1);
}

// Does not call SetMode, since the navigator has already switched and would only be told its own
// mode again.
void CNavigatorPanelView::OnNavigatorModeChanged(int mode) {
  if (IsTreeMode(m_nMode)) m_nTreeMode = m_nMode;
  m_nMode = mode;
  SyncTabs();
}

void CNavigatorPanelView::SyncTabs() {
  // The mode can change before the caption controls exist; it is kept, and there is nothing to
  // select yet.
  if (GetTabStrip() == nullptr) return;
  const int tab = m_nMode == kTimelineMode ? 1 : m_nMode == kFavouritesMode ? 2 : 0;
  // Selecting a tab this way only marks and repaints it. It does not report a click, so this
  // cannot loop back into OnTabSelected.
  GetTabStrip()->SelectTab(tab);
  ShowMenuButton(tab == 0);
  UpdateMenuButton();
}

void CNavigatorPanelView::LoadSettings(const wchar_t* key) {
  // Only the remembered tree mode is read here. The current mode keeps its value, and the
  // navigator restores its own state below.
  m_nTreeMode = KbaLoadRegIntW(key, kTreeModeValue, 1, 1, 9, 0);
  SyncTabs();
  if (CKluNavigator* host = HostOf(m_pNavigator)) host->LoadState(key);
}

void CNavigatorPanelView::SaveSettings(const wchar_t* key) {
  KbaSaveRegIntW(key, kTreeModeValue, m_nTreeMode, 0);
  if (const CKluNavigator* host = HostOf(m_pNavigator)) host->SaveState(key);
}

void CNavigatorPanelView::ResetSettings() {
  m_nMode = 1;
  SyncTabs();
  if (CKluNavigator* host = HostOf(m_pNavigator)) host->ResetState(nullptr);
}
