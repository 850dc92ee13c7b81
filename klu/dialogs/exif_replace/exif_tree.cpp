// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/exif_replace/exif_tree.h"

#include <algorithm>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// The marks of a closed and an open category.
constexpr wchar_t kClosedGlyph = 0x38, kOpenGlyph = 0x75;

// The scroll maximum, where the range 0..100 of a bar not in use counts as 0.
int ScrollMaximum(HWND window, int bar) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_POS;
  if (!::GetScrollInfo(window, bar, &info)) return 0;
  return info.nMin == 0 && info.nMax == 100 ? 0 : info.nMax;
}

}  // namespace

LRESULT CExifTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: OnPaint(); return 0;
    case WM_SETCURSOR: return TRUE;
    case WM_LBUTTONDBLCLK: return CTreeCtrl::WindowProc(message, wParam, DoubleClickPoint(lParam));
    default: return CTreeCtrl::WindowProc(message, wParam, lParam);
  }
}

// A double click beside the selected item's text (right of it or in its indentation) is
// moved onto the middle of the text, so that the whole row answers it.
LPARAM CExifTree::DoubleClickPoint(LPARAM lParam) const {
  UINT flags = 0;
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const HTREEITEM item = HitTest(point, &flags);
  if (!item || item != GetSelectedItem() || !(flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT))) return lParam;
  CRect text;
  if (!GetItemRect(item, &text, TRUE)) return lParam;
  return MAKELPARAM(text.CenterPoint().x, text.CenterPoint().y);
}

void CExifTree::MeasurePaintedArea() {
  GetClientRect(&client);
  const int itemHeight = std::max<int>(1, GetItemHeight());
  scrollX = client.left - ::GetScrollPos(m_hWnd, SB_HORZ);
  areaWidth = std::max<int>(client.Width(), ScrollMaximum(m_hWnd, SB_HORZ) + 1);
  scrollY = -::GetScrollPos(m_hWnd, SB_VERT) * itemHeight;
  areaHeight = std::max<int>(client.Height(), (itemHeight + 1) * (ScrollMaximum(m_hWnd, SB_VERT) + 2));
}

// Painted into a memory bitmap of the client's size and copied in one go, so nothing flickers.
void CExifTree::OnPaint() {
  CPaintDC paint(m_hWnd);
  MeasurePaintedArea();
  CDC memory;
  memory.CreateCompatibleDC(&paint);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(paint, client.Width(), client.Height());
  const HGDIOBJ oldBitmap = memory.SelectObject(bitmap);
  const HGDIOBJ oldFont = memory.SelectObject(reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
  memory.FillSolidRect(&client, paint.GetBkColor());
  DrawItems(memory);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(oldFont);
  memory.SelectObject(oldBitmap);
  ::DeleteObject(bitmap);
}

void CExifTree::DrawItems(CDC& dc) {
  const BOOL focused = ::GetFocus() == m_hWnd || (GetStyle() & TVS_SHOWSELALWAYS);
  dc.SetBkMode(TRANSPARENT);
  for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
    CRect row;
    if (!GetItemRect(item, &row, FALSE)) break;
    if (row.top >= client.bottom) break;
    row.left = scrollX;
    row.right = scrollX + areaWidth;
    DrawItem(dc, item, row, focused);
  }
}

void CExifTree::DrawItem(CDC& dc, HTREEITEM item, const RECT& row, BOOL focused) {
  const BOOL highlighted = focused && (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED);
  const BOOL category = ItemHasChildren(item) || !GetParentItem(item);
  const COLORREF textColour = ::GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  dc.SetTextColor(textColour);
  if (category) {
    dc.FillSolidRect(&row, ::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (!highlighted) dc.Draw3dRect(&row, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNSHADOW));
    DrawGlyph(dc, row, GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED, textColour);
  } else {
    dc.FillSolidRect(&row, ::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  }
  CRect text(row.left + kGlyphColumn, row.top + 1, row.right, row.bottom - 1);
  const CString caption = GetItemText(item);
  dc.DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

// The mark in the glyph column, centred in the row; the open one ends two pixels higher.
void CExifTree::DrawGlyph(CDC& dc, const RECT& row, BOOL expanded, COLORREF colour) {
  const int top = row.top + (row.bottom - row.top - kGlyphHeight) / 2;
  RECT glyph{row.left + 4, top, row.left + kGlyphColumn, top + kGlyphHeight - (expanded ? 2 : 0)};
  kp::ui::DrawSymbolGlyph(dc, glyph, expanded ? kOpenGlyph : kClosedGlyph, glyph.bottom - glyph.top, colour);
}
