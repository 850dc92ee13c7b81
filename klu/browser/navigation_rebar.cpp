// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigation_rebar.h"

#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/customize/customize_ui_sheet.h"
#include "klu/editor/tool_bar_band.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

// The folder navigation buttons every bar starts with, as drop-down buttons; the layout places
// them.
constexpr int kNavigationButtons[] = {10364, 10366, 10365, 10655, 10502, 10413};
constexpr int kBarWidth = 500;

// The combo button of the command in the bar; null when the bar has none.
CComboButton* ComboButtonOf(const CExtToolBarCtrl& bar, UINT command) {
  const SExtToolBarItem* item = bar.FindItem(static_cast<int>(command));
  if (item == nullptr || item->kind != TBI_COMBOBUTTON) return nullptr;
  return static_cast<CComboButton*>(item->control.get());
}

void Repaint(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

CKluNavigationReBar::CKluNavigationReBar() {
  registryKey = L"Rebars11\\BrowserRebar";
  useScheme = 1;
  const CKluCoordinator* coordinator = GetCoordinator();
  ApplyIconSize(coordinator != nullptr && coordinator->GetLargeIcons() ? 1 : 0);
}

void CKluNavigationReBar::ApplyIconSize(int iconSizeMode) {
  int icon = 0;
  CThemeManager::GetToolButtonSize(iconSizeMode == 1, &icon, &m_nButtonHeight);
  m_nIconSizeMode = iconSizeMode;
}

BOOL CKluNavigationReBar::CreateBands(const RECT& rect, CWnd* parent, UINT id, CWnd* target, Band* bands,
                                      int count) {
  m_pCommandTarget = target;
  if (!CKReBarCtrl::Create(rect, parent, id)) return FALSE;
  m_pBands = bands;
  m_nBands = count;
  // The layouts are read once, by the first bar that shows one.
  theToolBarLayouts.Init();
  for (int i = 0; i < count; ++i) CreateBand(bands[i]);
  RestoreBands(-1);
  for (int i = 0; i < count; ++i) {
    const int index = BandIndex(bands[i].id);
    if (index >= 0 && !theToolBarLayouts.IsVisible(bands[i].layout)) ShowBand(static_cast<UINT>(index), FALSE);
  }
  SetCommandTarget(target);
  return TRUE;
}

BOOL CKluNavigationReBar::CreateBand(Band& band) {
  CExtToolBarCtrl& bar = band.bar;
  bar.nLayoutIndex = band.layout;
  bar.SetIconSize(m_nIconSizeMode);
  const RECT place{0, 0, kBarWidth, m_nButtonHeight};
  if (!bar.Create(this, &place)) return FALSE;
  bar.SetRegistryKey(registryKey);
  for (const int command : kNavigationButtons) bar.AddComboButton(command);
  AddBandItems(band);
  theToolBarLayouts.ApplyTo(&bar);
  const UINT width = static_cast<UINT>(bar.CalcGroupWidth(bar.GetItemGroup()));
  REBARBANDINFOW info = BandInfo(RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_SIZE | RBBIM_IDEALSIZE);
  info.fStyle = band.style;
  info.hwndChild = bar.GetSafeHwnd();
  info.cxMinChild = width;
  info.cyMinChild = static_cast<UINT>(m_nButtonHeight);
  info.cx = width;
  info.cxIdeal = width;
  info.wID = band.id;
  return static_cast<BOOL>(SendMessage(RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info)));
}

int CKluNavigationReBar::BandIndexOfBar(int bar) const {
  for (int i = 0; i < m_nBands; ++i) {
    if (m_pBands[i].layout == bar) return BandIndex(m_pBands[i].id);
  }
  return -1;
}

int CKluNavigationReBar::ToolBarAt(POINT screen) const {
  RBHITTESTINFO hit{};
  hit.pt = screen;
  ::ScreenToClient(m_hWnd, &hit.pt);
  const int index = static_cast<int>(::SendMessageW(m_hWnd, RB_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  for (int i = 0; index >= 0 && i < m_nBands; ++i) {
    if (BandIndex(m_pBands[i].id) == index) return m_pBands[i].layout;
  }
  return m_nBands > 0 ? m_pBands[0].layout : -1;
}

CExtToolBarCtrl* CKluNavigationReBar::GetToolBar(int bar) {
  for (int i = 0; i < m_nBands; ++i) {
    if (m_pBands[i].layout == bar) return &m_pBands[i].bar;
  }
  return nullptr;
}

void CKluNavigationReBar::FitBand(Band& band) {
  const int index = BandIndex(band.id);
  if (index < 0 || band.bar.GetSafeHwnd() == nullptr) return;
  const UINT width = static_cast<UINT>(band.bar.CalcGroupWidth(band.bar.GetItemGroup()));
  REBARBANDINFOW info = BandInfo(RBBIM_CHILDSIZE | RBBIM_SIZE);
  info.cxMinChild = width;
  info.cyMinChild = static_cast<UINT>(m_nButtonHeight);
  info.cx = width;
  SetBandInfo(static_cast<UINT>(index), &info);
}

void CKluNavigationReBar::SetCommandTarget(CWnd* target) {
  m_pCommandTarget = target;
  // The drop-down buttons hand the keyboard back to the window they work for, not to the rebar.
  const HWND focus = target != nullptr ? target->GetSafeHwnd() : nullptr;
  for (int i = 0; i < m_nBands; ++i) {
    if (m_pBands[i].bar.GetSafeHwnd() != nullptr) m_pBands[i].bar.SetFocusWindow(focus);
  }
}

void CKluNavigationReBar::ShowToolBar(int bar, BOOL show) {
  const int index = BandIndexOfBar(bar);
  if (index >= 0) ShowBand(static_cast<UINT>(index), show);
  Repaint(m_hWnd);
}

void CKluNavigationReBar::ApplyBandSize(Band& band) {
  band.bar.SetIconSize(m_nIconSizeMode);
  FitBand(band);
}

void CKluNavigationReBar::SetButtonCallback(UINT command, ThemeButtonDropDown callback, void* context) {
  bool found = false;
  for (int i = 0; i < m_nBands; ++i) {
    CComboButton* button = ComboButtonOf(m_pBands[i].bar, command);
    if (button == nullptr) continue;
    button->SetDropDownCallback(callback, context);
    found = true;
  }
  if (found) m_buttonCallbacks[command] = {callback, context};
}

void CKluNavigationReBar::ApplyButtonCallbacks() {
  for (int i = 0; i < m_nBands; ++i) {
    for (const auto& [command, callback] : m_buttonCallbacks) {
      if (CComboButton* button = ComboButtonOf(m_pBands[i].bar, command)) {
        button->SetDropDownCallback(callback.first, callback.second);
      }
    }
  }
}

void CKluNavigationReBar::OnOptionsChanged(int bar, BOOL iconSizeChanged, int iconSizeMode) {
  SendMessage(WM_SETREDRAW, FALSE, 0);
  if (iconSizeChanged) ApplyIconSize(iconSizeMode);
  for (int i = 0; i < m_nBands; ++i) {
    Band& band = m_pBands[i];
    if (iconSizeChanged) {
      ApplyBandSize(band);
    } else if (bar == -1 || bar == band.layout) {
      RefitToolBarBand(*this, band.bar, BandIndex(band.id));
    }
  }
  // A rebuilt bar's new buttons hand the keyboard back and drop down as the old ones did.
  SetCommandTarget(m_pCommandTarget);
  ApplyButtonCallbacks();
  AfterOptionsChanged();
  SendMessage(WM_SETREDRAW, TRUE, 0);
  Repaint(m_hWnd);
}

bool CKluNavigationReBar::IsBarShown(int bar) const { return IsBandShownAt(BandIndexOfBar(bar)); }

UINT CKluNavigationReBar::ShowToolBarMenu(POINT screen) {
  const HMENU root = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kToolBarMenu));
  const HMENU menu = root != nullptr ? ::GetSubMenu(root, 0) : nullptr;
  if (menu == nullptr) {
    if (root != nullptr) ::DestroyMenu(root);
    return 0;
  }
  // One customize sheet at a time.
  ::EnableMenuItem(menu, kCustomizeCommand, MF_BYCOMMAND | (IsCustomizeSheetOpen() ? MF_GRAYED : MF_ENABLED));
  for (int bar = 0; bar <= 2; ++bar) {
    const UINT command = kFirstBarCommand + static_cast<UINT>(bar);
    if (GetToolBar(bar) == nullptr) {
      ::DeleteMenu(menu, command, MF_BYCOMMAND);
    } else {
      ::CheckMenuItem(menu, command, MF_BYCOMMAND | (IsBarShown(bar) ? MF_CHECKED : MF_UNCHECKED));
    }
  }
  const UINT chosen = ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd,
                                        nullptr, useScheme);
  ::DestroyMenu(root);
  if (chosen >= kFirstBarCommand && chosen <= kFirstBarCommand + 2) {
    const int bar = static_cast<int>(chosen - kFirstBarCommand);
    // The choice turns over the state the menu showed.
    theToolBarLayouts.SetVisible(bar, IsBarShown(bar) ? FALSE : TRUE);
  } else if (chosen == kCustomizeCommand) {
    CCustomizeUISheet sheet(this, CCustomizeUISheet::kToolBarPage, ToolBarAt(screen));
    sheet.DoModal();
  }
  return chosen;
}

BOOL CKluNavigationReBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The bars ask the rebar, their parent, for their buttons' states: the target answers.
  if (m_pCommandTarget != nullptr && m_pCommandTarget != this && m_pCommandTarget->GetSafeHwnd() != nullptr) {
    return m_pCommandTarget->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  return CKReBarCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CKluNavigationReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND target = m_pCommandTarget != nullptr ? m_pCommandTarget->GetSafeHwnd() : nullptr;
  const bool fromBand = (message == WM_COMMAND && lParam != 0) || message == WM_NOTIFY;
  if (fromBand && target != nullptr) return ::SendMessageW(target, message, wParam, lParam);
  if (message == WM_CONTEXTMENU) {
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // From the keyboard: at the rebar's top left corner.
    if (lParam == -1) {
      screen = POINT{0, 0};
      ::ClientToScreen(m_hWnd, &screen);
    }
    ShowToolBarMenu(screen);
    return 0;
  }
  if (message == WM_DESTROY) {
    for (int i = 0; i < m_nBands; ++i) theToolBarLayouts.Save(m_pBands[i].layout, nullptr);
  }
  return CKReBarCtrl::WindowProc(message, wParam, lParam);
}
