// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/corner_control.h"

#include "klu/controls/anchor_grid.h"
#include "platform/gdi/dc.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Keeps one chosen cell of a nine-cell grid and draws it through AnchorGrid. A click, SetCorner
// and SetCornerMask all go through MoveMark, which must run before the stored corner changes,
// because it needs the old cell to erase its mark. A position outside 0 to 8 can be stored and
// simply shows no mark.
bool IsCell(int position) { return position >= 0 && position < 9; }

}  // namespace

void CCornerControl::MoveMark(int from, int to) {
  if (!m_hWnd) return;
  const AnchorGrid grid = AnchorGridOf(m_hWnd);
  const HDC dc = ::GetDC(m_hWnd);
  if (IsCell(from)) grid.DrawMark(dc, from, true);
  if (IsCell(to)) grid.DrawMark(dc, to, false);
  ::ReleaseDC(m_hWnd, dc);
}

void CCornerControl::SetCorner(int position) {
  MoveMark(corner, position);
  corner = position;
}

void CCornerControl::SetCornerMask(int value) {
  MoveMark(corner, corner);
  mask = value;
}

void CCornerControl::DrawItem(LPDRAWITEMSTRUCT item) {
  // Requests that report just a focus or selection change are skipped, since neither alters the
  // picture.
  if (!(item->itemAction & ODA_DRAWENTIRE)) return;
  const AnchorGrid grid = AnchorGrid::FromRect(item->rcItem);
  grid.DrawBoxes(item->hDC, mask, ::IsWindowEnabled(m_hWnd) != FALSE);
  if (IsCell(corner)) grid.DrawMark(item->hDC, corner, false);
}

LRESULT CCornerControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int hit = AnchorGridOf(m_hWnd).HitCell(p, mask);
    if (hit >= 0 && hit != corner) {
      MoveMark(corner, hit);
      corner = hit;
      // Comes after corner is stored, so a parent calling GetCorner in its handler reads the new
      // cell.
      NotifyAnchorChange(m_hWnd);
    }
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void DDX_CornerControl(CDataExchange* dx, CCornerControl& control, int& value) {
  if (!control.m_hWnd) return;
  if (dx->m_bSaveAndValidate) {
    value = control.GetCorner();
  } else {
    control.SetCorner(value);
  }
}
