// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/filter_bar_main.h"

#include <cstring>

#include "klu/browser/bars/filter_bar.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

// Runs the row of toggle buttons that shows and hides the filter bar's condition panels. A click
// reaches OnCommand, which changes window visibility through TogglePanel or CloseAllPanels; both
// finish in AfterPanelsChanged, which lays out the bar, sets the checks and schedules a refilter.
// No shown flags are kept here: UpdateButtons derives the checks from the panels' windows. Button
// ids and panel slots are parallel tables, so one index means the same button in both, and the
// last id, past the end of the panel table, belongs to the button that closes the panels.
constexpr int kButtonIds[CKluBrowserFilterBar_Main::kButtonCount] = {
    CKluBrowserFilterBar_Main::kTextButtonId, CKluBrowserFilterBar_Main::kAttrButtonId,
    CKluBrowserFilterBar_Main::kGpsButtonId, CKluBrowserFilterBar_Main::kNoneButtonId};
// The condition panel each of the first three buttons toggles.
constexpr CKluBrowserFilterBar::PanelSlot kButtonPanels[CKluBrowserFilterBar_Main::kDividerCount] = {
    CKluBrowserFilterBar::kTextPanel, CKluBrowserFilterBar::kAttrPanel, CKluBrowserFilterBar::kGpsPanel};

// MapWindowPoints takes the RECT as two points, hence the count of 2, and a null source means
// screen coordinates. The result is in the parent's client coordinates, as SetWindowPos expects
// for a child.
RECT PlaceInParent(HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

}  // namespace

CKluBrowserFilterBar_Main::CKluBrowserFilterBar_Main() { gradient = 1; }

BOOL CKluBrowserFilterBar_Main::CreatePanel(CWnd* parent) { return Create(kTemplate, parent); }

CKluBrowserFilterBar* CKluBrowserFilterBar_Main::Bar() const { return CKluBrowserFilterBar::FromPanel(this); }

BOOL CKluBrowserFilterBar_Main::OnInitDialog() {
  CKluBrowserFilterBar_PanelBase::OnInitDialog();
  for (int i = 0; i < kButtonCount; ++i) {
    buttons_[i].SubclassDlgItem(kButtonIds[i], this);
    buttons_[i].useScheme = colourScheme;
  }
  for (int i = 0; i < kDividerCount; ++i) {
    dividers_[i].SetStyle(CExtDivStaticCtrl::kSeparator, TRUE);
    // The divider ids run on from the first, 20205 to 20207; a fourth would collide with
    // kGpsButtonId.
    dividers_[i].SubclassDlgItem(kFirstDividerId + i, this);
  }
  if (caption_.CreateFromPlaceholder(this, kCaptionId, 2)) caption_.font = theThemeManager.GetBoldMessageFont();
  // The row is laid out before its controls go to the resize stack, so that they are registered in
  // their final places.
  LayOutRow();
  for (const int id : {kCaptionId, kTextButtonId, kAttrButtonId, kGpsButtonId, kNoneButtonId}) {
    resizeStack.AddDlgItem(m_hWnd, id, RS_CENTER, RS_TOP, RS_CENTER, RS_BOTTOM);
  }
  for (int i = 0; i < kDividerCount; ++i) {
    resizeStack.AddDlgItem(m_hWnd, kFirstDividerId + i, RS_CENTER, RS_TOP, RS_CENTER, RS_BOTTOM);
  }
  // TRUE keeps this first pass from asking the bar for a layout while the panel is still being
  // created.
  UpdateButtons(TRUE);
  return TRUE;
}

// From the template's left edge of the first button: each button as wide as its text asks,
// then a gap, a divider and another gap before the next.
void CKluBrowserFilterBar_Main::LayOutRow() {
  const HWND first = buttons_[0].GetSafeHwnd();
  if (first == nullptr) return;
  int x = PlaceInParent(first).left;
  for (int i = 0; i < kButtonCount; ++i) {
    const HWND button = buttons_[i].GetSafeHwnd();
    // A missing button takes no room: x stays put and the next one moves up.
    if (button == nullptr) continue;
    const RECT place = PlaceInParent(button);
    const int width = MeasureButton(&buttons_[i]);
    ::SetWindowPos(button, nullptr, x, place.top, width, place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (i < kDividerCount && dividers_[i].GetSafeHwnd() != nullptr) {
      const RECT line = PlaceInParent(dividers_[i].GetSafeHwnd());
      ::SetWindowPos(dividers_[i].GetSafeHwnd(), nullptr, x + width + kDividerGap, line.top, kDividerWidth,
                     line.bottom - line.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A button 80 wide puts its divider at x + 88 and the next button at x + 98.
    x += width + 2 * kDividerGap + kDividerWidth;
  }
}

int CKluBrowserFilterBar_Main::MeasureButton(CWnd* button) {
  CString text;
  if (button != nullptr && button->GetSafeHwnd() != nullptr) button->GetWindowText(text);
  const HDC dc = ::GetDC(nullptr);
  // The font is borrowed from the theme manager; the DC's old font goes back before the DC is
  // released.
  const HGDIOBJ old = ::SelectObject(dc, theThemeManager.GetMenuFont());
  const SIZE size = MeasureTextLine(dc, text.GetString());
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size.cx + kButtonPadding;
}

void CKluBrowserFilterBar_Main::UpdateButtons(BOOL noNotify) {
  CKluBrowserFilterBar* bar = Bar();
  bool anyShown = false;
  for (int i = 0; i < kDividerCount; ++i) {
    // Without a bar no panel counts as shown, so the last button ends up checked.
    const bool shown = bar != nullptr && CKluBrowserFilterBar::IsPanelShown(bar->GetPanel(kButtonPanels[i]));
    anyShown = anyShown || shown;
    if (buttons_[i].GetSafeHwnd() != nullptr) buttons_[i].SetCheck(shown ? TRUE : FALSE);
  }
  // The divider count doubles as the index of the last button, 3.
  if (buttons_[kDividerCount].GetSafeHwnd() != nullptr) buttons_[kDividerCount].SetCheck(anyShown ? FALSE : TRUE);
  if (!noNotify && bar != nullptr) bar->RequestLayout();
}

void CKluBrowserFilterBar_Main::AfterPanelsChanged() {
  if (CKluBrowserFilterBar* bar = Bar()) bar->RecalcLayout();
  UpdateButtons(FALSE);
  CKluBrowserFilterBar::ScheduleRefilter(this, kRefilterDelayMs);
}

void CKluBrowserFilterBar_Main::TogglePanel(CKluBrowserFilterBar_PanelBase* panel) {
  if (panel == nullptr || panel->GetSafeHwnd() == nullptr) return;
  panel->ShowWindow(CKluBrowserFilterBar::IsPanelShown(panel) ? SW_HIDE : SW_SHOW);
  AfterPanelsChanged();
}

void CKluBrowserFilterBar_Main::CloseAllPanels() {
  if (CKluBrowserFilterBar* bar = Bar()) {
    for (const CKluBrowserFilterBar::PanelSlot slot : kButtonPanels) {
      CKluBrowserFilterBar_PanelBase* panel = bar->GetPanel(slot);
      if (panel != nullptr && panel->GetSafeHwnd() != nullptr) panel->ShowWindow(SW_HIDE);
    }
  }
  AfterPanelsChanged();
}

BOOL CKluBrowserFilterBar_Main::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // BN_CLICKED is 0, the code that menu commands carry too.
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == kNoneButtonId) {
      CloseAllPanels();
      return TRUE;
    }
    for (int i = 0; i < kDividerCount; ++i) {
      if (id != kButtonIds[i]) continue;
      CKluBrowserFilterBar* bar = Bar();
      // Without a bar TogglePanel gets null and does nothing, yet the click still counts as
      // handled.
      TogglePanel(bar != nullptr ? bar->GetPanel(kButtonPanels[i]) : nullptr);
      return TRUE;
    }
  }
  return CKluBrowserFilterBar_PanelBase::OnCommand(wParam, lParam);
}
