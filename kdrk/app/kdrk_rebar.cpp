// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/kdrk_rebar.h"

#include <cwchar>

#include "kdrk/app/command_rules.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/viewer/viewer_bar_routing.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

// Builds the bar from a static table and keeps its band as wide as the tool bar's items need.
// Create makes the rebar window, then the tool bar inside it, registers the label texts and
// combos, adds the table's entries and measures the result for the band. A later icon size change
// runs through SetLargeIcons and FitBand, which measure again. Messages and command queries are
// offered to command_window_ first and reach the base class only when it does not take them.
constexpr int kBarWidth = 500;
constexpr int kZoomLabel = 22613, kQueueLabel = 22624, kPresetLabel = 22635;
constexpr UINT kZoomText = 31542, kQueueText = 31536, kPresetText = 31112;
// The band starts on a new line and shows its gripper even though it is the only band.
constexpr UINT kBandStyle = RBBS_BREAK | RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS;

// The first value is the item group that Create selects and measures; the entry with -1 ends the
// table. Label and combo entries refer by id to what Create registers through AddText and
// AddComboBox.
constexpr SExtToolBarEntry kTemplate[] = {
    {1, IDM_RAW_FILE_PREV, TBI_BUTTON},    {1, IDM_RAW_FILE_NEXT, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},                 {1, IDM_RAW_FILE_BROWSEFORMORE, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},                 {1, kZoomLabel, TBI_TEXT},
    {1, IDM_RAW_ZOOM_IN, TBI_BUTTON},      {1, IDM_RAW_ZOOM_OUT, TBI_BUTTON},
    {1, IDM_RAW_ZOOM_100, TBI_BUTTON},     {1, IDM_RAW_ZOOM_FIT, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},                 {1, IDM_RAW_BLOWOUT, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},                 {1, IDM_RAW_FULLQUALITY_PREVIEW, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},                 {1, 10686, TBI_TEXT},
    {1, IDM_RAW_ROTATE_LEFT, TBI_BUTTON},  {1, IDM_RAW_ROTATE_RIGHT, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},                 {1, IDM_RAW_CROP, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},                 {1, ID_ASPECT_COMBO, TBI_COMBOBOX},
    {1, 0, TBI_SEPARATOR},                 {1, kQueueLabel, TBI_TEXT},
    {1, CKdrkReBar::kQueueCounter, TBI_TEXT}, {1, IDM_RAW_QUEUECONTROL, TBI_BUTTON},
    {1, 0, TBI_SEPARATOR},                 {1, kPresetLabel, TBI_TEXT},
    {1, ID_PRESET_COMBO, TBI_COMBOBOX},    {1, IDM_KDRK_PRESET_SAVE, TBI_BUTTON},
    {1, IDM_KDRK_PRESET_REMOVE, TBI_BUTTON}, {-1, 0, 0},
};

CString Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

}  // namespace

// The registry key is set here because Create hands it on to the tool bar. The size call replaces
// the member defaults with the theme's small-button sizes.
CKdrkReBar::CKdrkReBar() {
  registryKey = L"Rebars\\Kdrk";
  CThemeManager::GetToolButtonSize(FALSE, &icon_size_, &button_height_);
}

// The window goes while this object is still whole: WM_DESTROY then reaches the WindowProc below,
// which takes down the tool bar. In the base destructor that override would no longer be called.
CKdrkReBar::~CKdrkReBar() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CKdrkReBar::Create(const RECT& rect, CWnd* parent, UINT id) {
  if (!CKReBarCtrl::Create(rect, parent, id)) return FALSE;
  // SetLargeIcons may have run before there was a window; its choice was only stored and takes
  // effect here.
  toolbar_.SetIconSize(large_icons_);
  toolbar_.bUseScheme = theme_;
  const RECT place{0, 0, kBarWidth, button_height_};
  toolbar_.Create(this, &place);
  // Comes after the tool bar's creation, since the focus window is passed on only once the tool
  // bar has a handle.
  SetCommandWindow(parent);
  toolbar_.SetRegistryKey(registryKey);
  created_ = TRUE;
  toolbar_.AddText(kZoomLabel, Text(kZoomText));
  toolbar_.AddText(kQueueLabel, Text(kQueueText));
  toolbar_.AddText(kPresetLabel, Text(kPresetText));
  // The counter is as wide as three digits.
  wchar_t digits[8] = {};
  std::swprintf(digits, 8, L"%3d", 999);
  toolbar_.AddText(kQueueCounter, digits);
  toolbar_.AddComboBox(ID_PRESET_COMBO, 150, L"Preset", 0);
  toolbar_.AddComboBox(ID_ASPECT_COMBO, 75, L"Aspect", 0);
  toolbar_.AddButtons(kTemplate);
  toolbar_.SelectItemGroup(1);
  // Measured after the texts, combos and buttons are in, so the width covers them.
  const UINT width = static_cast<UINT>(toolbar_.CalcGroupWidth(1));
  REBARBANDINFOW info = BandInfo(RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_ID);
  info.fStyle = kBandStyle;
  info.hwndChild = toolbar_.GetSafeHwnd();
  // With the minimum equal to the width, the band cannot be dragged narrower than its buttons.
  info.cxMinChild = width;
  info.cyMinChild = static_cast<UINT>(button_height_);
  info.cx = width;
  info.cxIdeal = width;
  info.wID = kBandId;
  SendMessage(RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info));
  return TRUE;
}

void CKdrkReBar::SetLargeIcons(BOOL on) {
  // The value may come straight from a message's wParam. Reduced to 1 or 0 it compares correctly
  // with the stored flag: a 5 while large icons are on counts as no change.
  on = on ? TRUE : FALSE;
  CThemeManager::GetToolButtonSize(on, &icon_size_, &button_height_);
  if (on == large_icons_) return;
  large_icons_ = on;
  // Without a window there is no band to fit; the stored flag and sizes wait for Create.
  if (!m_hWnd) return;
  FitBand();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CKdrkReBar::FitBand() {
  const int index = BandIndex(kBandId);
  if (index < 0) return;
  REBARBANDINFOW info = BandInfo(RBBIM_CHILDSIZE | RBBIM_SIZE);
  // Reads the current values first, so the child-size fields not changed below are written back as
  // they were.
  GetBandInfo(static_cast<UINT>(index), &info);
  info.cyMinChild = static_cast<UINT>(button_height_);
  // The new icon size must be set before the width is measured, or the band would keep the width
  // of the old buttons.
  toolbar_.SetIconSize(large_icons_);
  info.cxMinChild = static_cast<UINT>(toolbar_.CalcGroupWidth(toolbar_.GetItemGroup()));
  info.cx = info.cxMinChild;
  SetBandInfo(static_cast<UINT>(index), &info);
}

void CKdrkReBar::SetCommandWindow(CWnd* dialog) {
  command_window_ = dialog;
  // A click on a button hands the keyboard back to the main window.
  if (toolbar_.GetSafeHwnd()) toolbar_.SetFocusWindow(dialog ? dialog->GetSafeHwnd() : nullptr);
}

BOOL CKdrkReBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The tool bar asks the rebar, its parent, for its buttons' states: the main window answers.
  if (CWnd* target = viewer_bars::UpdateTarget(command_window_, this)) {
    return target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  return CKReBarCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The kind is tested before the cast, which checks nothing itself. The item keeps ownership of the
// control, so callers must not delete it.
CThemeComboBox* CKdrkReBar::FindCombo(int id) const {
  const SExtToolBarItem* item = toolbar_.FindItem(id);
  if (!item || item->kind != TBI_COMBOBOX) return nullptr;
  return static_cast<CThemeComboBox*>(item->control.get());
}

HWND CKdrkReBar::FindLabel(int id) const {
  const SExtToolBarItem* item = toolbar_.FindItem(id);
  return item && item->kind == TBI_TEXT ? item->window : nullptr;
}

LRESULT CKdrkReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The command window comes before everything else, so a message it takes never reaches the
  // handling below.
  if (LRESULT result = 0; viewer_bars::PassOn(command_window_, message, wParam, lParam, &result)) return result;
  if (message == kIconSizeMessage) {
    SetLargeIcons(static_cast<BOOL>(wParam));
    return 0;
  }
  // WM_DESTROY arrives before the system destroys child windows, so the tool bar is still there to
  // be closed through its own object.
  if (message == WM_DESTROY && toolbar_.GetSafeHwnd()) toolbar_.DestroyWindow();
  return CKReBarCtrl::WindowProc(message, wParam, lParam);
}

}  // namespace kdrk
