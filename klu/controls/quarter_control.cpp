// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/quarter_control.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr int kInset = 6;     // from the inner edge to the outer points
constexpr int kBoxHalf = 5;   // half the side of a point's box
constexpr int kZoneNear = 1;  // hit zones of the outer points start this far inside
constexpr int kZoneFar = 11;  // and end this far inside

}  // namespace

CQuarterControl::Geometry CQuarterControl::Measure() const {
  RECT r{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &r);
  Geometry g{r.left + 1, r.right - 2, r.top + 1, r.bottom - 2, 0, 0};
  g.centreX = (g.left + g.right) / 2;
  g.centreY = (g.top + g.bottom) / 2;
  return g;
}

POINT CQuarterControl::CellPoint(const Geometry& g, int cell) const {
  const int xs[3] = {g.left + kInset, g.centreX, g.right - kInset};
  const int ys[3] = {g.top + kInset, g.centreY, g.bottom - kInset};
  return POINT{xs[cell % 3], ys[cell / 3]};
}

void CQuarterControl::DrawMark(HDC dc, POINT p, bool erase) const {
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(erase ? WHITE_BRUSH : BLACK_BRUSH));
  if (erase) {
    ::Rectangle(dc, p.x - 4, p.y - 4, p.x + 5, p.y + 5);
  } else {
    ::Rectangle(dc, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}

void CQuarterControl::DrawMarks(HDC dc, int value, bool erase) const {
  const Geometry g = Measure();
  for (int cell = 0; cell < 9; ++cell) {
    const bool marked = multiple ? cell > 0 && (value & kCellValues[cell]) != 0 : value == kCellValues[cell];
    if (marked) DrawMark(dc, CellPoint(g, cell), erase);
  }
}

void CQuarterControl::SetSelection(int value) {
  if (m_hWnd) {
    const HDC dc = ::GetDC(m_hWnd);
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
  const HDC dc = item->hDC;
  const Geometry g = Measure();
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  ::Rectangle(dc, g.left + 5, g.top + 5, g.right - 5, g.bottom - 5);
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  const HPEN shadow = enabled ? nullptr : ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  const HBRUSH face = enabled ? nullptr : ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  ::SelectObject(dc, enabled ? ::GetStockObject(WHITE_BRUSH) : face);
  ::SelectObject(dc, enabled ? ::GetStockObject(BLACK_PEN) : shadow);
  for (int cell = 0; cell < 9; ++cell) {
    if (!(mask & (1 << cell))) continue;
    const POINT p = CellPoint(g, cell);
    ::Rectangle(dc, p.x - kBoxHalf, p.y - kBoxHalf, p.x + kBoxHalf, p.y + kBoxHalf);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  if (shadow) ::DeleteObject(shadow);
  if (face) ::DeleteObject(face);
  DrawMarks(dc, selection, false);
}

void CQuarterControl::Click(POINT p) {
  const Geometry g = Measure();
  const bool columns[3] = {g.left + kZoneNear < p.x && p.x < g.left + kZoneFar,
                           g.centreX - kBoxHalf < p.x && p.x < g.centreX + kBoxHalf,
                           g.right - kZoneFar < p.x && p.x < g.right - kZoneNear};
  const bool rows[3] = {g.top + kZoneNear < p.y && p.y < g.top + kZoneFar,
                        g.centreY - kBoxHalf < p.y && p.y < g.centreY + kBoxHalf,
                        g.bottom - kZoneFar < p.y && p.y < g.bottom - kZoneNear};
  int hit = -1;
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      const int cell = row * 3 + column;
      if (columns[column] && rows[row] && (mask & (1 << cell))) hit = cell;
    }
  }
  if (hit < 0) return;
  const int candidate = kCellValues[hit];
  const HDC dc = ::GetDC(m_hWnd);
  bool changed = false;
  if (!multiple) {
    if (candidate != selection) {
      DrawMarks(dc, selection, true);
      selection = candidate;
      DrawMarks(dc, selection, false);
      changed = true;
    }
  } else if (candidate != 0) {
    // Every hit point toggles, the last one switched on included.
    const bool on = (selection & candidate) == candidate;
    DrawMark(dc, CellPoint(g, hit), on);
    selection = on ? selection & ~candidate : selection | candidate;
    changed = true;
  }
  ::ReleaseDC(m_hWnd, dc);
  const HWND parent = ::GetParent(m_hWnd);
  if (changed && parent) {
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
  }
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
