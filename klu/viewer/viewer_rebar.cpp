// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_rebar.h"

#include <utility>

#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/customize/customize_ui_sheet.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/viewer/viewer_bar_routing.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

// Hosts the viewer's two tool bars as bands of a rebar and keeps band sizes, icon size and
// visibility in step with the shared tool bar layouts. CreateBars makes the bars, inserts a band
// for each, then restores the band arrangement and hides what the layouts hide. Later changes come
// through Refresh, SetIconSize or the context menu. Bands are looked up by id before use, and
// button commands and state requests are routed to notifyWindow.
constexpr int kBarWidth = 500;
constexpr UINT kBandStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS;

UINT GroupWidth(const CExtToolBarCtrl& bar) { return static_cast<UINT>(bar.CalcGroupWidth(-1)); }

}  // namespace

// CreateToolBar hands useScheme and registryKey on to the bars, and buttonHeight sizes both bars
// and bands, so these are set before CreateBars can run.
CViewerReBar::CViewerReBar() {
  useScheme = 0;
  registryKey = L"Rebars\\Viewer";
  CThemeManager::GetToolButtonSize(FALSE, &iconSize, &buttonHeight);
}

CViewerReBar::~CViewerReBar() {
  // The window goes while the tool bars are still whole; it stores the band layout.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  theToolBarLayouts.Save(kMainLayout, nullptr);
  theToolBarLayouts.Save(kAttributesLayout, nullptr);
}

// The order matters: a band takes its bar's window handle and measured width, so the bars come
// first, and the bands must exist before RestoreBands can arrange them. Returns FALSE before
// making any bar when the rebar window fails.
BOOL CViewerReBar::CreateBars(const RECT& rect, CWnd* parent, UINT id) {
  if (!CKReBarCtrl::Create(rect, parent, id)) return FALSE;
  // The module tab set shows the rebar with its module.
  ShowWindow(SW_HIDE);
  notifyWindow = parent;
  // The layouts are read once, by the first bar that shows one.
  theToolBarLayouts.Init();
  CreateToolBar(mainToolBar, kMainLayout, TRUE);
  CreateToolBar(secondToolBar, kAttributesLayout, FALSE);
  InsertBand(mainToolBar, kMainBand);
  InsertBand(secondToolBar, kAttributesBand);
  RestoreBands(-1);
  for (const auto& [layout, band] :
       {std::pair{kMainLayout, kMainBand}, std::pair{kAttributesLayout, kAttributesBand}}) {
    // An index is only the band's current position, which changes when bands are rearranged, so it
    // is found from the id. The qualified ShowBand call takes that index; this class's own
    // ShowBand takes a layout number.
    const int index = BandIndex(band);
    if (index >= 0 && !theToolBarLayouts.IsVisible(layout)) CReBarCtrl::ShowBand(static_cast<UINT>(index), FALSE);
  }
  return TRUE;
}

void CViewerReBar::CreateToolBar(CExtToolBarCtrl& bar, int layout, BOOL drawSeparators) {
  // ApplyTo below receives only the bar, not a layout number, so the number is stored in the bar
  // first.
  bar.nLayoutIndex = layout;
  bar.SetIconSize(largeIcons);
  bar.bUseScheme = useScheme;
  const RECT place{0, 0, kBarWidth, buttonHeight};
  bar.Create(this, &place);
  bar.SetRegistryKey(registryKey);
  bar.bDrawSeparators = drawSeparators;
  theToolBarLayouts.ApplyTo(&bar);
  bar.SelectItemGroup(1);
}

void CViewerReBar::InsertBand(CExtToolBarCtrl& bar, UINT bandId) {
  REBARBANDINFOW info = BandInfo(RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID);
  info.fStyle = kBandStyle;
  info.hwndChild = bar.GetSafeHwnd();
  // The minimum width equals the width of the buttons, so the band cannot be dragged narrower than
  // its bar. FitBandWidth must renew it whenever the buttons change.
  info.cxMinChild = GroupWidth(bar);
  info.cx = info.cxMinChild;
  info.cyMinChild = static_cast<UINT>(buttonHeight);
  info.wID = bandId;
  // An index of -1 appends the band after the existing ones.
  SendMessage(RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info));
}

// Call this after CreateBars: bars without a window are skipped here, and CreateBars sets
// notifyWindow to its parent. A null frame clears the bars' focus window.
void CViewerReBar::SetNotifyWindow(CWnd* frame) {
  notifyWindow = frame;
  // A click on a button hands the keyboard back to the viewer, not to the rebar.
  const HWND focus = frame != nullptr ? frame->GetSafeHwnd() : nullptr;
  for (CExtToolBarCtrl* bar : {&mainToolBar, &secondToolBar}) {
    if (bar->GetSafeHwnd() != nullptr) bar->SetFocusWindow(focus);
  }
}

void CViewerReBar::SetIconSize(int newLargeIcons) {
  // UpdateIconSize comes first so that the size is kept even without bars. Called with 1 before
  // CreateBars, it stores the flag and button height, and CreateToolBar uses them later.
  if (!UpdateIconSize(newLargeIcons) || mainToolBar.GetSafeHwnd() == nullptr) return;
  ResizeBands();
  Redraw();
}

// The result tells whether the flag changed, not whether the measurements did. With largeIcons
// already 1, passing 1 still reads iconSize and buttonHeight again but returns false: SetIconSize
// stops there, while Refresh goes on to resize the bands.
bool CViewerReBar::UpdateIconSize(int newLargeIcons) {
  CThemeManager::GetToolButtonSize(newLargeIcons == 1, &iconSize, &buttonHeight);
  if (newLargeIcons == largeIcons) return false;
  largeIcons = newLargeIcons;
  return true;
}

void CViewerReBar::ResizeBands() {
  ResizeBand(mainToolBar, kMainBand);
  ResizeBand(secondToolBar, kAttributesBand);
}

void CViewerReBar::ResizeBand(CExtToolBarCtrl& bar, UINT bandId) {
  const int index = BandIndex(bandId);
  if (index < 0) return;
  REBARBANDINFOW info = BandInfo(RBBIM_CHILDSIZE | RBBIM_SIZE);
  // The child size mask covers widths as well as height, so the present values are read first;
  // otherwise setting the height would overwrite the minimum width with whatever the structure
  // held.
  GetBandInfo(static_cast<UINT>(index), &info);
  info.cyMinChild = static_cast<UINT>(buttonHeight);
  SetBandInfo(static_cast<UINT>(index), &info);
  bar.SetIconSize(largeIcons);
  // The width is measured last, once the bar has its new icon size.
  FitBandWidth(bar, bandId);
}

void CViewerReBar::FitBandWidth(CExtToolBarCtrl& bar, UINT bandId) {
  const int index = BandIndex(bandId);
  if (index < 0) return;
  // As in ResizeBand, the band is read before it is written, here to keep its height while both
  // widths change.
  REBARBANDINFOW info = BandInfo(RBBIM_CHILDSIZE | RBBIM_SIZE);
  GetBandInfo(static_cast<UINT>(index), &info);
  info.cxMinChild = GroupWidth(bar);
  info.cx = info.cxMinChild;
  SetBandInfo(static_cast<UINT>(index), &info);
}

void CViewerReBar::ReapplyLayout(CExtToolBarCtrl& bar, UINT bandId) {
  theToolBarLayouts.ApplyTo(&bar);
  // The stretch item is fitted to the new set of buttons before the band's width is measured from
  // them.
  bar.FitStretchItem();
  FitBandWidth(bar, bandId);
}

// A layout of -1 stands for both bars. When the icon size changed, the layout number is ignored
// and the bands are only resized. Drawing is locked meanwhile to avoid showing half-changed bands;
// keep every path through the unlock call, or the rebar stays frozen.
void CViewerReBar::Refresh(int layout, BOOL iconSizeChanged, int newLargeIcons) {
  ::LockWindowUpdate(m_hWnd);
  if (iconSizeChanged) {
    // The caller knows the size changed: the bands follow even when the flag already held it.
    UpdateIconSize(newLargeIcons);
    ResizeBands();
  } else {
    if (layout == kMainLayout || layout == -1) ReapplyLayout(mainToolBar, kMainBand);
    if (layout == kAttributesLayout || layout == -1) ReapplyLayout(secondToolBar, kAttributesBand);
  }
  ::LockWindowUpdate(nullptr);
  Redraw();
}

// Changes only this rebar's band and leaves the visibility stored in the layouts alone, so full
// screen can hide a band and bring it back. An unknown layout number is ignored.
void CViewerReBar::ShowBand(int layout, BOOL show) {
  if (layout != kMainLayout && layout != kAttributesLayout) return;
  const int index = BandIndex(layout == kMainLayout ? kMainBand : kAttributesBand);
  if (index >= 0) CReBarCtrl::ShowBand(static_cast<UINT>(index), show);
  Redraw();
}

void CViewerReBar::SetRatingIndicator(UINT id, int rating) { secondToolBar.SetItemValue(static_cast<int>(id), rating); }

void CViewerReBar::SetLabelText(UINT id, const CString& text) { secondToolBar.SetItemText(static_cast<int>(id), text); }

// The caller must destroy *root, even when null is returned because the submenu is missing; the
// returned menu is part of it. The check marks come from the bands as shown, not from the stored
// layouts.
HMENU CViewerReBar::LoadContextMenu(HMENU* root) const {
  *root = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
  const HMENU menu = *root != nullptr ? ::GetSubMenu(*root, 0) : nullptr;
  if (menu == nullptr) return nullptr;
  // One customize sheet at a time: its item is grey while one is open.
  ::EnableMenuItem(menu, kCustomizeCommand, MF_BYCOMMAND | (IsCustomizeSheetOpen() ? MF_GRAYED : MF_ENABLED));
  ::CheckMenuItem(menu, kMainBarCommand, MF_BYCOMMAND | (IsBandShown(kMainBand) ? MF_CHECKED : MF_UNCHECKED));
  ::CheckMenuItem(menu, kAttributesBarCommand,
                  MF_BYCOMMAND | (IsBandShown(kAttributesBand) ? MF_CHECKED : MF_UNCHECKED));
  return menu;
}

void CViewerReBar::OnContextCommand(UINT command) {
  // The choice turns over the state the menu showed; every open viewer follows the layouts.
  if (command == kMainBarCommand) theToolBarLayouts.SetVisible(kMainLayout, IsBandShown(kMainBand) ? FALSE : TRUE);
  if (command == kAttributesBarCommand) {
    theToolBarLayouts.SetVisible(kAttributesLayout, IsBandShown(kAttributesBand) ? FALSE : TRUE);
  }
  if (command == kCustomizeCommand) {
    CCustomizeUISheet sheet(this, CCustomizeUISheet::kToolBarPage, kMainLayout);
    sheet.DoModal();
  }
}

void CViewerReBar::OnContextMenu(POINT screen) {
  HMENU root = nullptr;
  const HMENU menu = LoadContextMenu(&root);
  if (menu != nullptr) {
    OnContextCommand(
        ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr, useScheme));
  }
  // Destroying the root also destroys the submenu that was tracked, so this waits until the menu
  // has closed.
  if (root != nullptr) ::DestroyMenu(root);
}

BOOL CViewerReBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The bars ask the rebar, their parent, for their buttons' states: the viewer answers.
  if (CWnd* target = viewer_bars::UpdateTarget(notifyWindow, this)) {
    return target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  // Without a target to ask, the rebar's own command handling answers.
  return CKReBarCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CViewerReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The routing gets each message first; what it handles never reaches the cases below, and its
  // result is returned unchanged.
  if (LRESULT result = 0; viewer_bars::PassOn(notifyWindow, message, wParam, lParam, &result)) return result;
  switch (message) {
    case kIconSizeChangedMessage: SetIconSize(static_cast<int>(wParam)); return 0;
    case WM_CONTEXTMENU: {
      // These macros keep the sign, which matters on monitors left of or above the primary one,
      // where screen coordinates are negative.
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // From the keyboard: at the rebar's top left corner.
      if (lParam == -1) {
        screen = POINT{0, 0};
        ::ClientToScreen(m_hWnd, &screen);
      }
      OnContextMenu(screen);
      return 0;
    }
    case WM_DESTROY:
      if (mainToolBar.GetSafeHwnd() != nullptr) mainToolBar.DestroyWindow();
      break;
    default: break;
  }
  return CKReBarCtrl::WindowProc(message, wParam, lParam);
}
