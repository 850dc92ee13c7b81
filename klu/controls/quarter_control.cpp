// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/quarter_control.h"

#include "klu/controls/anchor_grid.h"
#include "platform/gdi/dc.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Keeps a selection value and a mask for nine points and draws them through an AnchorGrid. A click
// is hit-tested against the mask, changes the selection and notifies the parent; SetSelection
// changes it without notifying. Changes are drawn by erasing marks and drawing new ones, while the
// boxes are painted only by DrawItem.
void CQuarterControl::DrawMarks(HDC dc, int value, bool erase) const {
  const AnchorGrid grid = AnchorGridOf(m_hWnd);
  for (int cell = 0; cell < 9; ++cell) {
    // In multiple choice a value of 10 (2 + 8) marks cells 2 and 4; in single choice it matches no
    // cell. Cell 0 is left out of multiple choice because its value 0 has no bit to test.
    const bool marked = multiple ? cell > 0 && (value & kCellValues[cell]) != 0 : value == kCellValues[cell];
    if (marked) grid.DrawMark(dc, cell, erase);
  }
}

void CQuarterControl::SetSelection(int value) {
  if (m_hWnd) {
    const HDC dc = ::GetDC(m_hWnd);
    // The old marks are found from the old value, so this must run before the field is
    // overwritten.
    DrawMarks(dc, selection, true);
    DrawMarks(dc, value, false);
    ::ReleaseDC(m_hWnd, dc);
  }
  selection = value;
}

void CQuarterControl::SetMask(int value) {
  if (m_hWnd) {
    const HDC dc = ::GetDC(m_hWnd);
    DrawMarks(dc, selection, true);
    DrawMarks(dc, selection, false);
    ::ReleaseDC(m_hWnd, dc);
  }
  mask = value;
}

void CQuarterControl::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!(item->itemAction & ODA_DRAWENTIRE)) return;
  AnchorGrid::FromRect(item->rcItem).DrawBoxes(item->hDC, mask, ::IsWindowEnabled(m_hWnd) != FALSE);
  DrawMarks(item->hDC, selection, false);
}

void CQuarterControl::Click(POINT p) {
  const AnchorGrid grid = AnchorGridOf(m_hWnd);
  const int hit = grid.HitCell(p, mask);
  if (hit < 0) return;
  const int candidate = kCellValues[hit];
  const HDC dc = ::GetDC(m_hWnd);
  bool changed = false;
  if (!multiple) {
    // Clicking the point already picked changes nothing and sends no notification.
    if (candidate != selection) {
      DrawMarks(dc, selection, true);
      selection = candidate;
      DrawMarks(dc, selection, false);
      changed = true;
    }
  } else if (candidate != 0) {
    // Every hit point toggles, the last one switched on included.
    const bool on = (selection & candidate) == candidate;
    // A point that was on is erased, otherwise drawn. With selection 10, a click on cell 4 (value
    // 8) leaves 2, and a second click restores 10.
    grid.DrawMark(dc, hit, on);
    selection = on ? selection & ~candidate : selection | candidate;
    changed = true;
  }
  ::ReleaseDC(m_hWnd, dc);
  // Sent last, so a parent that reads GetSelection in its handler gets the new value.
  if (changed) NotifyAnchorChange(m_hWnd);
}

LRESULT CQuarterControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: Click(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}); break;
    case WM_KILLFOCUS: return 0;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void DDX_QuarterControl(CDataExchange* dx, CQuarterControl& control, int& value) {
  if (!control.m_hWnd) return;
  if (dx->m_bSaveAndValidate) {
    value = control.GetSelection();
  } else {
    control.SetSelection(value);
  }
}
