// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/vector_editor_rebar.h"

#include <algorithm>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/viewer/viewer_bar_routing.h"
#include "platform/ui/combobox.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

// Builds a rebar in a fixed order: the window, three tool bars, the text controls inside the
// third, the bands that hold the bars, and last the stored band arrangement. Once it stands,
// update requests and messages go first to the routing helpers with the owner, and what those
// leave goes to the base class. An icon-size change refreshes the shared sizes and then refits
// each band. Bands are counted from 0 in the arrays, while their rebar ids start at 1.
constexpr int kBarWidth = 500;
constexpr const wchar_t* kSizes[] = {L"6",  L"7",  L"8",  L"9",  L"10", L"11", L"12", L"14",  L"16",  L"18", L"20",
                                     L"22", L"24", L"26", L"28", L"36", L"48", L"72", L"100", L"150", L"200"};
// An index into kSizes, so it has to move when an entry is added or removed before "12".
constexpr int kDefaultSize = 6;  // "12"

}  // namespace

CKluVectorEditorReBar::CKluVectorEditorReBar(int largeIcons) : largeIcons_(largeIcons) {
  useScheme = 0;
  registryKey = L"Rebars\\VectorEditorRebar";
  CThemeManager::GetToolButtonSize(largeIcons_ == 1, &iconSize_, &buttonSize_);
}

CKluVectorEditorReBar::~CKluVectorEditorReBar() {
  // The window goes while the bars are whole; it stores the band layout.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CKluVectorEditorReBar::Create(CWnd* parent, const RECT& rect, UINT id, CWnd* owner) {
  // Font height plus 4, but at least 20: a height of 14 gives 18 and is raised to 20, while 20
  // gives 24.
  itemHeight_ = std::max(theThemeManager.GetDialogFontHeight() + 4, 20);
  if (!CKReBarCtrl::Create(rect, parent, id)) return FALSE;
  // The module tab set shows the bar row of the tab that becomes active.
  ShowWindow(SW_HIDE);
  // Still null while the base class creates the window, so messages sent during creation are
  // routed with a null owner.
  owner_ = owner;
  theToolBarLayouts.Init();
  for (int band = 0; band < 3; ++band) CreateBar(band, owner);
  // Must come between the two loops: the controls need the third bar as their parent, and
  // InsertBand measures that bar's width with them in it.
  AddTextControls();
  for (int band = 0; band < 3; ++band) InsertBand(band);
  // Runs last because the stored arrangement applies to bands that already exist.
  RestoreBands(-1);
  return TRUE;
}

void CKluVectorEditorReBar::CreateBar(int band, CWnd* owner) {
  CExtToolBarCtrl& bar = bars_[band];
  bar.nLayoutIndex = kLayouts[band];
  bar.SetIconSize(largeIcons_);
  bar.bUseScheme = useScheme;
  const RECT place{0, 0, kBarWidth, buttonSize_};
  bar.Create(this, &place);
  bar.SetFocusWindow(owner != nullptr ? owner->GetSafeHwnd() : nullptr);
  bar.SetRegistryKey(registryKey);
  theToolBarLayouts.ApplyTo(&bar);
}

void CKluVectorEditorReBar::AddTextControls() {
  CExtToolBarCtrl& bar = bars_[2];
  const HFONT font = theThemeManager.GetDialogFont();
  // For a drop-down combo box the height includes the opened list, so 300 does not make the closed
  // control that tall.
  const RECT fontPlace{0, 0, 176, 300};
  if (fontList_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT |
                           CBS_HASSTRINGS,
                       fontPlace, &bar, kFontList)) {
    fontList_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    fontList_.Init();
    bar.AddWindow(fontList_.GetSafeHwnd(), kFontList, 0, TRUE);
  }
  // A size may be typed as well as chosen.
  if (sizeBox_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS,
                      RECT{0, 0, 50, 300}, &bar, kSizeBox)) {
    sizeBox_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The box has no CBS_SORT style, so list positions match kSizes; sorted as text, "10" would
    // come before "6" and kDefaultSize would select another entry.
    for (const wchar_t* size : kSizes) sizeBox_.AddString(size);
    sizeBox_.SetCurSel(kDefaultSize);
    bar.AddWindow(sizeBox_.GetSafeHwnd(), kSizeBox, 0, TRUE);
  }
  bar.AddSpin(kLineSpacing, 50.0f, 500.0f, 1.0f, L"%3.0f%%", 120.0f, L"LineSpacing", 0);
  // CreateBar applied the layout before these controls existed, so it is applied again now that
  // they are in the bar.
  theToolBarLayouts.ApplyTo(&bar);
}

void CKluVectorEditorReBar::InsertBand(int band) {
  CExtToolBarCtrl& bar = bars_[band];
  REBARBANDINFOW info = BandInfo(RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID);
  // RBBS_BREAK starts a new row at the first band; the other two may follow on the same row.
  info.fStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS | (band == 0 ? RBBS_BREAK : 0);
  info.hwndChild = bar.GetSafeHwnd();
  info.cxMinChild = static_cast<UINT>(bar.CalcGroupWidth(-1));
  info.cx = info.cxMinChild;
  info.cyMinChild = static_cast<UINT>(buttonSize_);
  info.wID = static_cast<UINT>(band + 1);
  SendMessage(RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info));
}

void CKluVectorEditorReBar::FitBand(int band) {
  // Looked up by id because the user can drag bands into another order, which changes a band's
  // index but not its id.
  const int index = BandIndex(static_cast<UINT>(band + 1));
  if (index < 0) return;
  REBARBANDINFOW info = BandInfo(RBBIM_CHILDSIZE | RBBIM_SIZE);
  GetBandInfo(static_cast<UINT>(index), &info);
  info.cyMinChild = static_cast<UINT>(buttonSize_);
  // The icon size is set before the width is measured on the next line; the other way round the
  // band would keep the width of the old icons.
  bars_[band].SetIconSize(largeIcons_);
  info.cxMinChild = static_cast<UINT>(bars_[band].CalcGroupWidth(-1));
  info.cx = info.cxMinChild;
  SetBandInfo(static_cast<UINT>(index), &info);
}

void CKluVectorEditorReBar::SetBarIconSize(int largeIcons) {
  CThemeManager::GetToolButtonSize(largeIcons == 1, &iconSize_, &buttonSize_);
  // The pixel sizes above are refreshed even when the setting is the same; only the refitting is
  // skipped.
  if (largeIcons == largeIcons_) return;
  largeIcons_ = largeIcons;
  ::LockWindowUpdate(m_hWnd);
  // FitBand reads largeIcons_ and buttonSize_, so both are updated by now. Drawing is locked
  // around the loop, and one redraw follows it.
  for (int band = 0; band < 3; ++band) FitBand(band);
  ::LockWindowUpdate(nullptr);
  Redraw();
}

bool CKluVectorEditorReBar::IsTextControlFocused() const {
  const HWND focus = ::GetFocus();
  // Without this test, a missing focus would compare equal to the null handle of a font list that
  // was not created.
  if (focus == nullptr) return false;
  if (focus == fontList_.GetSafeHwnd()) return true;
  const HWND size = sizeBox_.GetSafeHwnd();
  // An editable combo box gives the focus to its inner edit control, hence the child test; the
  // font list is a pure drop-down list without one.
  return size != nullptr && (focus == size || ::IsChild(size, focus));
}

CThemeSpin* CKluVectorEditorReBar::FindLineSpacingSpin() const { return bars_[2].GetSpin(kLineSpacing); }

BOOL CKluVectorEditorReBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd* target = viewer_bars::UpdateTarget(owner_, this)) return target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  return CKReBarCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CKluVectorEditorReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The bars' commands and notifications, the text controls' among them, reach the frame.
  if (LRESULT result = 0; viewer_bars::PassOn(owner_, message, wParam, lParam, &result)) return result;
  if (message == kIconSizeChanged) {
    SetBarIconSize(static_cast<int>(wParam));
    return 0;
  }
  return CKReBarCtrl::WindowProc(message, wParam, lParam);
}
