// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/tasks/panel_list_ctrl.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/keys.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Paints the two lists of the tasks panel and turns clicks on the task list into browser commands.
// A press either folds a group or posts the command kept in the item's icon field to the main
// browser window. On idle updates the task list asks that same window for the state of its
// commands and repaints the rows that changed. The category list supplies its own flat look and
// keeps one bold font, made when text is first drawn.
constexpr int kCategoryTextLeft = 18;
constexpr int kCategoryGlyphHeight = 12;
constexpr int kCategoryFontHeight = -11;

// Right and bottom edges lie outside, so an empty rectangle contains no point. OnPress relies on
// this: GetExpandGlyphRect returns an empty rectangle for a task, and the press goes on to the
// command.
BOOL Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

// ---- Task list ----

CPanelListCtrl::CPanelListCtrl() {
  EnableGroups(TRUE);
  SetAdjustedIcons(1, FALSE);
  const CKluCoordinator* coordinator = GetCoordinator();
  // Without a coordinator the list starts with small icons.
  SetLargeIcons(coordinator != nullptr && coordinator->GetLargeIcons());
  hGap = vGap = 0;
}

LRESULT CPanelListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    // A press that folded a group ends here; any other press, including one that ran a task, still
    // reaches the base list.
    if (OnPress(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
  } else if (message == WM_IDLEUPDATECMDUI) {
    const CKluCoordinator* coordinator = GetCoordinator();
    if (coordinator != nullptr && coordinator->GetMainBrowser() != nullptr) {
      UpdateCommandStates(coordinator->GetMainBrowserWindow());
    }
    return 0;
  }
  return CExtListCtrl::WindowProc(message, wParam, lParam);
}

BOOL CPanelListCtrl::OnPress(POINT point) {
  if (GetItemCount() == 0) return FALSE;
  const int index = HitTest(point, FALSE);
  if (index == -1) return FALSE;
  // The fold area is tested before the command, so a press there runs nothing. Folding changes
  // which rows the list holds, so the index must not be used after the toggle.
  if (groupMode && Contains(GetExpandGlyphRect(index), point)) {
    ToggleExpand(index);
    return TRUE;
  }
  const ExtListItem* item = GetItem(index);
  const CKluCoordinator* coordinator = GetCoordinator();
  const HWND browser = coordinator != nullptr ? coordinator->GetMainBrowserWindow() : nullptr;
  // The browser is asked at the moment of the click, because the item's own enabled flag is only
  // as fresh as the last idle update. The command is posted, not sent, so its handler runs after
  // this press has been dealt with.
  if (item->icon != 0 && browser != nullptr && ::IsWindowEnabled(browser) &&
      IsCommandShownEnabled(browser, static_cast<UINT>(item->icon))) {
    ::PostMessageW(browser, WM_COMMAND, static_cast<WPARAM>(item->icon), 0);
  }
  return FALSE;
}

void CPanelListCtrl::UpdateCommandStates(HWND browser) {
  CWnd* target = CWnd::FromHandle(browser);
  if (target == nullptr) return;
  for (int i = 0; i < GetItemCount(); ++i) {
    ExtListItem* item = GetItem(i);
    if (item->icon == 0) continue;
    // A fresh collector for each item starts as enabled and unchecked, so nothing carries over
    // from the item before, and a command without an update handler keeps those defaults.
    CPanelListCmdUI state;
    state.m_nID = static_cast<UINT>(item->icon);
    state.DoUpdate(target, FALSE);
    // Unchanged rows are skipped, which keeps idle passes from repainting the whole list.
    if (state.m_nEnabled == item->enabled && state.m_nCheck == item->check) continue;
    item->enabled = state.m_nEnabled;
    item->check = state.m_nCheck;
    const RECT rect = GetItemRect(i);
    ::InvalidateRect(m_hWnd, &rect, FALSE);
  }
}

void CPanelListCtrl::DrawItem(HDC dc, int index, BOOL selected, BOOL erase) {
  const ExtListItem* item = GetItem(index);
  if (item == nullptr) return;
  const RECT rect = GetItemRect(index);
  FillSolidRect(dc, rect, theThemeManager.GetSysColor(COLOR_WINDOW, useScheme));
  if (item->head) {
    const wchar_t* text = item->file != nullptr ? static_cast<const wchar_t*>(*item->file) : L"";
    theThemeManager.DrawGroupHeader(dc, text, rect, TRUE, item->expanded, useScheme);
  } else {
    CExtListCtrl::DrawItem(dc, index, selected, erase);
  }
}

void CPanelListCtrl::DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect) {
  const ExtListItem* item = GetItem(index);
  // DrawItem has already painted a head's text as part of its header bar.
  if (item != nullptr && !item->head) CExtListCtrl::DrawLabel(dc, index, selected, rect);
}

void CPanelListCtrl::DrawItemIcon(HDC dc, int index) {
  const ExtListItem* item = GetItem(index);
  if (item != nullptr && !item->head) CExtListCtrl::DrawItemIcon(dc, index);
}

RECT CPanelListCtrl::GetExpandGlyphRect(int index) const {
  const ExtListItem* item = GetItem(index);
  if (!groupMode || item == nullptr || !item->head) return RECT{};
  RECT rect = GetItemRect(index);
  // A square at the right end: with a row from 0 to 300 and a row height of 20, it spans 280 to
  // 300.
  rect.left = rect.right - rowHeight;
  return rect;
}

RECT CPanelListCtrl::GetIconRect(int index) const {
  RECT rect = GetItemRect(index);
  rect.left += 3;
  rect.right = rect.left + rowHeight;
  return rect;
}

RECT CPanelListCtrl::GetTextRect(int index) const {
  RECT rect = GetItemRect(index);
  rect.left += rowHeight + 8;
  return rect;
}

// ---- Category list ----

CHeaderListCtrl::CHeaderListCtrl() {
  hGap = vGap = 0;
  cellWidth = 5;
  // With no gaps, five rows of 28 fill exactly the 140 pixels of CHowToPanel::kCategoryHeight.
  rowHeight = 28;
  scrollBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  EnableFileDrop(FALSE, -1, FALSE, nullptr);
}

CHeaderListCtrl::~CHeaderListCtrl() {
  if (m_hFont != nullptr) ::DeleteObject(m_hFont);
}

void CHeaderListCtrl::DrawItem(HDC dc, int index, BOOL selected, BOOL /*erase*/) {
  const RECT rect = GetItemRect(index);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  DrawGlossyGradient(dc, rect, scheme->clrFace);
  DrawSolidLine(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, scheme->clrShadow);
  const int state = GetItemVisualState(index, selected);
  // States 2 and 6 both count as hot. The button face then gets 6 for hot and selected, 2 for hot
  // alone and 3 for selected alone; a plain row keeps just the gradient and its bottom line.
  const BOOL hot = state == 2 || state == 6;
  if (hot || selected) {
    theThemeManager.DrawSchemeButtonFace(dc, rect, 4, hot && selected ? 6 : hot ? 2 : 3, useScheme);
  }
}

void CHeaderListCtrl::DrawItemText(HDC dc, const wchar_t* text, BOOL /*selected*/, BOOL enabled, const RECT& rect,
                                   BOOL /*bold*/) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  const BOOL active = enabled && ::IsWindowEnabled(m_hWnd);
  const COLORREF colour = active ? scheme->clrButtonText : scheme->clrGrayText;
  RECT glyph = rect;
  glyph.right = glyph.left + kCategoryTextLeft;
  DrawMarlettGlyph(dc, glyph, L'i', kCategoryGlyphHeight, colour, FALSE);
  // Created once and kept for later paints; the destructor deletes it. The old font is selected
  // back below, since a font must not be deleted while a device context still holds it.
  if (m_hFont == nullptr) m_hFont = theThemeManager.CreateUIFont(kCategoryFontHeight, TRUE, FALSE, FALSE);
  RECT area = rect;
  area.left += kCategoryTextLeft;
  const HGDIOBJ old = ::SelectObject(dc, m_hFont);
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, colour);
  ::DrawTextW(dc, text, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, mode);
  ::SelectObject(dc, old);
}
