// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/anchor_grid.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/edit.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr int kInset = 6;     // from the inner edge to the outer points
constexpr int kBoxHalf = 5;   // half the side of a point's box
constexpr int kZoneNear = 1;  // hit zones of the outer points start this far inside
constexpr int kZoneFar = 11;  // and end this far inside

}  // namespace

// The right and bottom of the item are exclusive, so the edges lie one pixel inside on each side:
// 0 to 60 gives 1 and 58 and, truncated, the centre 29.
AnchorGrid AnchorGrid::FromRect(const RECT& item) {
  AnchorGrid g{item.left + 1, item.right - 2, item.top + 1, item.bottom - 2, 0, 0};
  g.centreX = (g.left + g.right) / 2;
  g.centreY = (g.top + g.bottom) / 2;
  return g;
}

AnchorGrid AnchorGridOf(HWND window) {
  RECT client{};
  if (window) ::GetClientRect(window, &client);
  return AnchorGrid::FromRect(client);
}

// The cell must be 0 to 8, as it indexes both arrays unchecked; HitCell's -1 has to be sorted out
// first. Cell 5 is column 5 % 3 = 2, row 5 / 3 = 1.
POINT AnchorGrid::Point(int cell) const {
  const int xs[3] = {left + kInset, centreX, right - kInset};
  const int ys[3] = {top + kInset, centreY, bottom - kInset};
  return POINT{xs[cell % 3], ys[cell / 3]};
}

// Each zone is nine pixels wide around its point: the left one takes left + 2 to left + 10, with
// the point at left + 6.
int AnchorGrid::HitCell(POINT p, int mask) const {
  const bool columns[3] = {left + kZoneNear < p.x && p.x < left + kZoneFar,
                           centreX - kBoxHalf < p.x && p.x < centreX + kBoxHalf,
                           right - kZoneFar < p.x && p.x < right - kZoneNear};
  const bool rows[3] = {top + kZoneNear < p.y && p.y < top + kZoneFar,
                        centreY - kBoxHalf < p.y && p.y < centreY + kBoxHalf,
                        bottom - kZoneFar < p.y && p.y < bottom - kZoneNear};
  int hit = -1;
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      const int cell = row * 3 + column;
      // Zones can overlap in a small rectangle: if cells 6 and 2 both match, 2 wins because its
      // column comes later.
      if (columns[column] && rows[row] && (mask & (1 << cell))) hit = cell;
    }
  }
  return hit;
}

void AnchorGrid::DrawBoxes(HDC dc, int mask, bool enabled) const {
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  ::Rectangle(dc, left + 5, top + 5, right - 5, bottom - 5);
  // Created for the disabled look alone; the enabled look uses stock objects, and the null handles
  // skip the deletion below.
  const HPEN shadow = enabled ? nullptr : ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  const HBRUSH face = enabled ? nullptr : ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  ::SelectObject(dc, enabled ? ::GetStockObject(WHITE_BRUSH) : face);
  ::SelectObject(dc, enabled ? ::GetStockObject(BLACK_PEN) : shadow);
  for (int cell = 0; cell < 9; ++cell) {
    if (!(mask & (1 << cell))) continue;
    // Rectangle leaves out its right and bottom coordinates, so a box covers p.x - 5 to p.x + 4.
    const POINT p = Point(cell);
    ::Rectangle(dc, p.x - kBoxHalf, p.y - kBoxHalf, p.x + kBoxHalf, p.y + kBoxHalf);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  // Deleted after the old objects are selected back, since GDI does not delete a pen or brush
  // still in use by a device context.
  if (shadow) ::DeleteObject(shadow);
  if (face) ::DeleteObject(face);
}

void AnchorGrid::DrawMark(HDC dc, int cell, bool erase) const {
  const POINT p = Point(cell);
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(erase ? WHITE_BRUSH : BLACK_BRUSH));
  // Without a pen Rectangle fills one pixel less: the mark covers p.x - 3 to p.x + 2, erasing p.x
  // - 4 to p.x + 3, which is the inside of the box, so its outline survives.
  if (erase) {
    ::Rectangle(dc, p.x - 4, p.y - 4, p.x + 5, p.y + 5);
  } else {
    ::Rectangle(dc, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}

// The message is sent, not posted, so the parent's handler has run on return.
void NotifyAnchorChange(HWND window) {
  const HWND parent = ::GetParent(window);
  if (!parent) return;
  ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(window), EN_CHANGE), reinterpret_cast<LPARAM>(window));
}
