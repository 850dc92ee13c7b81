// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxchecklist.h"
#include "platform/ui/afx/src/afx_control_create.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/keys.h"
#include "platform/ui/listbox.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

// Draws a list box whose items carry a check box, keeping the check and enabled states in `checks`
// beside the strings that the list itself holds. Once the list has added or removed an item,
// WindowProc has TrackItems move the records, so that record i stays with item i. Clicks on a box
// and the space bar end in ToggleByUser, which updates the state and tells the parent. Painting
// arrives through OnChildNotify: PreDrawItem paints the box and hands DrawItem the rest of the
// row. Painting and hit testing both take the box from CheckRectOf, so they agree on its place.
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

namespace {

// Side of the square box in pixels, and so also the floor for the row height.
constexpr int kBoxSize = 13;

}  // namespace

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // A variable-height style is kept; a style with neither flag becomes fixed, since without owner
  // drawing no WM_DRAWITEM would come and no box would be painted. LBS_HASSTRINGS is needed
  // because DrawItem reads the text back from the list.
  if (!(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) dwStyle |= LBS_OWNERDRAWFIXED;
  return kp::afx::CreateControl(*this, L"ListBox", nullptr, dwStyle | LBS_HASSTRINGS, rect, pParentWnd, nID);
}

void CCheckListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  // A window attached with items already in it gets one default record per item. GetCount answers
  // LB_ERR (-1) on failure, which max turns into 0 before the cast could make it a huge size.
  checks.assign(static_cast<size_t>(std::max(0, GetCount())), ItemCheck{});
  if (GetStyle() & LBS_OWNERDRAWFIXED) SetItemHeight(0, static_cast<UINT>(MinimumItemHeight()));
}

int CCheckListBox::MinimumItemHeight() const {
  const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
  // The extra 2 leaves a pixel above and below: a font height of 16 gives 18, one of 11 gives 13 +
  // 2 = 15.
  return std::max(kp::ui::FontHeightOf(m_hWnd, font ? font : GetStockObject(DEFAULT_GUI_FONT)), kBoxSize) + 2;
}

void CCheckListBox::SetCheckStyle(UINT nStyle) {
  // Other styles are ignored and the current one stays. Existing check values are not converted.
  if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_3STATE || nStyle == BS_AUTO3STATE) {
    checkStyle = nStyle;
  }
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= checks.size()) return;
  // Stored as given, without a range check or a notice to the parent; PreDrawItem decides how odd
  // values look.
  checks[static_cast<size_t>(nIndex)].check = nCheck;
  InvalidateItem(nIndex);
}

int CCheckListBox::GetCheck(int nIndex) const {
  // An index without a record reads as 0, the same as an unchecked item.
  return nIndex >= 0 && static_cast<size_t>(nIndex) < checks.size() ? checks[static_cast<size_t>(nIndex)].check : 0;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= checks.size()) return;
  checks[static_cast<size_t>(nIndex)].enabled = bEnabled;
  InvalidateItem(nIndex);
}

void CCheckListBox::InvalidateItem(int index) {
  RECT item{};
  // No background erase is needed, because PreDrawItem and DrawItem fill the row between them.
  if (GetItemRect(index, &item) != LB_ERR) ::InvalidateRect(m_hWnd, &item, FALSE);
}

BOOL CCheckListBox::IsEnabled(int nIndex) const {
  // FALSE for an index without a record, which makes ToggleByUser ignore it.
  return nIndex >= 0 && static_cast<size_t>(nIndex) < checks.size() ? checks[static_cast<size_t>(nIndex)].enabled : FALSE;
}

// A derived class can move the box by overriding this; clicks follow the returned rectangle too.
CRect CCheckListBox::OnGetCheckPosition(CRect, CRect rectCheckBox) { return rectCheckBox; }

CRect CCheckListBox::CheckRectOf(const RECT& item) {
  // Centres the box: for a row from 20 to 38, (18 - 13) / 2 = 2, so the box spans 22 to 35.
  const int top = item.top + (item.bottom - item.top - kBoxSize) / 2;
  const CRect standard(item.left + 1, top, item.left + 1 + kBoxSize, top + kBoxSize);
  return OnGetCheckPosition(CRect(item), standard);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const bool disabled = (draw->itemState & ODS_DISABLED) || !IsEnabled(static_cast<int>(draw->itemID));
  kp::ui::FillSysColor(draw->hDC, draw->rcItem, selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  // An empty list asks for drawing with itemID -1: the background is filled, but there is no text
  // to fetch.
  if (static_cast<int>(draw->itemID) < 0) return;
  CString text;
  GetText(static_cast<int>(draw->itemID), text);
  SetTextColor(draw->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : (selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
  SetBkMode(draw->hDC, TRANSPARENT);
  RECT area = draw->rcItem;
  area.left += 2;
  DrawTextW(draw->hDC, text.GetString(), text.GetLength(), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (draw->itemState & ODS_FOCUS) DrawFocusRect(draw->hDC, &draw->rcItem);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  // Only ever raises the proposed height: with a minimum of 18, 12 becomes 18 and 30 stays.
  measure->itemHeight = static_cast<UINT>(std::max(static_cast<int>(measure->itemHeight), MinimumItemHeight()));
}

// The box first, then the item's own drawing right of it.
void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT draw) {
  // A copy, so that narrowing the rectangle for DrawItem leaves the caller's structure as it was.
  DRAWITEMSTRUCT rest = *draw;
  const int index = static_cast<int>(draw->itemID);
  if (index >= 0 && static_cast<size_t>(index) < checks.size()) {
    const CRect box = CheckRectOf(draw->rcItem);
    // With the box's right edge at 14, the margin ends at 16 and DrawItem starts there, so the
    // selection colour does not run under the box.
    RECT margin{draw->rcItem.left, draw->rcItem.top, box.right + 2, draw->rcItem.bottom};
    kp::ui::FillSysColor(draw->hDC, margin, COLOR_WINDOW);
    const int check = checks[static_cast<size_t>(index)].check;
    // 2 is the third state; any other nonzero value shows as checked.
    const UINT state = check == 2 ? BST_INDETERMINATE : (check ? BST_CHECKED : BST_UNCHECKED);
    kp::ui::DrawCheckGlyph(draw->hDC, box, state, false, !IsEnabled(index) || (draw->itemState & ODS_DISABLED));
    rest.rcItem.left = box.right + 2;
  }
  DrawItem(&rest);
}

void CCheckListBox::ToggleByUser(int index) {
  if (!IsEnabled(index)) return;
  const int check = GetCheck(index);
  switch (checkStyle) {
    case BS_AUTOCHECKBOX: SetCheck(index, check ? 0 : 1); break;
    // Cycles 0, 1, 2 and back to 0. The styles without AUTO change nothing here, but the parent
    // still gets the notice below and can call SetCheck itself.
    case BS_AUTO3STATE: SetCheck(index, (check + 1) % 3); break;
    default: break;
  }
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

// Keeps one check record per item as items come and go.
void CCheckListBox::TrackItems(UINT message, WPARAM wParam, LRESULT result) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
      // The result is the position the list really used, which a sorted list chooses itself. A
      // result of 2 among five records moves records 2 to 4 up to 3 to 5; negative results are
      // errors and add nothing.
      if (result >= 0) checks.insert(checks.begin() + std::min<LRESULT>(result, std::ssize(checks)), ItemCheck{});
      break;
    case LB_DELETESTRING:
      if (result != LB_ERR && wParam < checks.size()) checks.erase(checks.begin() + static_cast<std::ptrdiff_t>(wParam));
      break;
    case LB_RESETCONTENT: checks.clear(); break;
    default: break;
  }
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Double clicks count as well, so the second of two quick clicks on a box toggles it again.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    BOOL outside = TRUE;
    const int index = static_cast<int>(ItemFromPoint(point, outside));
    RECT item{};
    if (!outside && GetItemRect(index, &item) != LB_ERR) {
      const CRect box = CheckRectOf(item);
      if (box.PtInRect(point)) {
        // The list handles the click first, so selection and focus are up to date when the parent
        // hears of the toggle.
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        ToggleByUser(index);
        return result;
      }
    }
  }
  if (message == WM_KEYDOWN && wParam == VK_SPACE) {
    const int index = GetCurSel();
    if (index >= 0) ToggleByUser(index);
    // The key stops here and does not reach the list's own handling of it.
    return 0;
  }
  const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
  TrackItems(message, wParam, result);
  return result;
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    // Answered here for good: the parent is not asked to draw or measure, while compare and delete
    // requests go on to CListBox.
    PreDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wParam, lParam, pResult);
}
