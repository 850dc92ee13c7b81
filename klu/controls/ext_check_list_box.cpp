// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/ext_check_list_box.h"

#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/sysmetrics.h"
#include "platform/gdi/text.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

// Paints check list items without a selection highlight and turns a left click on an item into a
// toggle of its box. WindowProc passes both presses and double clicks to OnLButtonDown, which
// flips the check, moves the current selection and then tells the parent by WM_COMMAND. The solid
// static answers its reflected colour message with its own text colour and a system brush.
void CExtCheckListBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  const int index = static_cast<int>(draw->itemID);
  const bool disabled = (draw->itemState & ODS_DISABLED) || !IsEnabled(index);
  RECT area = draw->rcItem;
  area.right += 1;
  area.bottom += 1;
  FillSolidRect(draw->hDC, area, GetSysColor(COLOR_WINDOW));
  SetTextColor(draw->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  if (!disabled && (draw->itemState & ODS_FOCUS)) DrawFocusRect(draw->hDC, &draw->rcItem);
  // Windows asks for item -1 when an empty list has the focus: background and focus frame are
  // drawn by now, and there is no text to fetch.
  if (index == -1) return;
  CString text;
  GetText(index, text);
  SetBkMode(draw->hDC, TRANSPARENT);
  TextOutW(draw->hDC, draw->rcItem.left + 4, draw->rcItem.top + 1, text.GetString(), text.GetLength());
}

CRect CExtCheckListBox::OnGetCheckPosition(CRect rectItem, CRect rectCheckBox) {
  CRect box = CCheckListBox::OnGetCheckPosition(rectItem, rectCheckBox);
  box.OffsetRect(1, 0);
  return box;
}

void CExtCheckListBox::OnLButtonDown(CPoint point) {
  SetFocus();
  BOOL outside = TRUE;
  const int index = static_cast<int>(ItemFromPoint(point, outside));
  RECT item{};
  // ItemFromPoint gives the nearest item even for a point in the empty space under the last one,
  // so the bottom edge decides whether an item was really hit.
  if (index >= 0 && index < GetCount() && GetItemRect(index, &item) != LB_ERR && point.y < item.bottom) {
    SetCheck(index, !GetCheck(index));
    SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index));
  }
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, kExtCheckListClickId, 0);
}

LRESULT CExtCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Neither message reaches the base class, whose own click handling could toggle the box a second
  // time.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    OnLButtonDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return 0;
  }
  return CCheckListBox::WindowProc(message, wParam, lParam);
}

CExtSolidStatic::CExtSolidStatic() : textColor(GetSysColor(COLOR_WINDOW)) {}

BOOL CExtSolidStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_CTLCOLORSTATIC) return CStatic::OnChildNotify(message, wParam, lParam, pResult);
  const auto dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, textColor);
  SetBkMode(dc, TRANSPARENT);
  // The system owns this brush, so nobody has to delete it.
  if (pResult) *pResult = reinterpret_cast<LRESULT>(GetSysColorBrush(background));
  return TRUE;
}
