// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/custom_info/dnd_list_ctrl.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/header.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

// Lets rows be dragged to a new place, with the drag held in two numbers: dragRow, the row picked
// up, and dropPlace, where it would land; -1 means none. A press on a row sets dragRow and
// captures the mouse, moves update dropPlace and its marker, and the release calls MoveRow. Places
// run from 0 to the row count, each meaning before that row and the count meaning after the last.
// MoveRow carries over the column texts only, not selection or item data.
void CDNDListCtrl::MoveRow(int from, int to) {
  const int count = GetItemCount();
  if (from == to || (from == count - 1 && to == count)) return;
  if (from < 0 || from >= count || to < 0 || to > count) return;
  const int columns = ColumnCount();
  std::vector<CString> texts;
  for (int column = 0; column < columns; ++column) texts.push_back(GetItemText(from, column));
  // The copy goes in before the original is deleted. With A B C, moving 0 to 2 gives A B A C, and
  // deleting row 0 leaves B A C.
  const int inserted = InsertItem(to, texts.empty() ? L"" : texts[0].GetString());
  for (int column = 1; column < columns; ++column) SetItemText(inserted, column, texts[column].GetString());
  // A copy inserted at or above the original pushes it down by one: moving 2 to 0 gives C A B C,
  // so row 3 is deleted.
  DeleteItem(to <= from ? from + 1 : from);
}

LRESULT CDNDListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      // The list handles the press first, so its own selection is done before the drag takes the
      // capture.
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      OnLButtonDown(wParam, lParam);
      return result;
    }
    case WM_MOUSEMOVE:
      // With the mouse captured the pointer may leave the window, so the coordinates are read as
      // signed values.
      if (dragRow >= 0) OnMouseMove(wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_LBUTTONUP:
      if (dragRow >= 0) OnLButtonUp();
      break;
    default: break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}

void CDNDListCtrl::OnLButtonDown(WPARAM, LPARAM point) {
  if (dragRow >= 0) return;
  dragRow = HotRow(POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
  if (dragRow >= 0) ::SetCapture(m_hWnd);
}

void CDNDListCtrl::OnMouseMove(WPARAM keys, POINT point) {
  // The button was released without this window seeing it, so the drag ends and no row moves.
  if (!(keys & MK_LBUTTON)) {
    CancelDrag();
    return;
  }
  const int place = PlaceAt(point);
  if (place == dropPlace) return;
  // Erasing only invalidates the old marker's area. The update paints it at once; otherwise that
  // paint would come later and could wipe out the new marker.
  EraseMarker(dropPlace);
  dropPlace = place;
  ::UpdateWindow(m_hWnd);
  DrawMarker(dropPlace);
}

void CDNDListCtrl::OnLButtonUp() {
  ::ReleaseCapture();
  // No place was marked if the mouse never moved or ended off the rows; the list then stays as it
  // is.
  if (dropPlace >= 0) MoveRow(dragRow, dropPlace);
  dragRow = dropPlace = -1;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CDNDListCtrl::HotRow(POINT point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int row = const_cast<CDNDListCtrl*>(this)->HitTest(&hit);
  return row >= 0 && (hit.flags & LVHT_ONITEM) ? row : -1;
}

int CDNDListCtrl::PlaceAt(POINT point) const {
  if (const int row = HotRow(point); row >= 0) return row;
  const int count = GetItemCount();
  // A single row has nowhere else to go, and an empty list has no rectangles to ask for.
  if (count <= 1) return -1;
  RECT last{}, first{};
  GetItemRect(count - 1, &last, LVIR_BOUNDS);
  GetItemRect(0, &first, LVIR_BOUNDS);
  // Below the last row, but within its width, the place is the row count: 3 in a list of three.
  if (point.x >= last.left && point.x < last.right && point.y >= last.bottom) return count;
  if (point.x >= first.left && point.x < first.right && point.y < first.top) return 0;
  return -1;
}

void CDNDListCtrl::CancelDrag() {
  // The marker is erased first, while dropPlace still tells where it is.
  EraseMarker(dropPlace);
  ::ReleaseCapture();
  dragRow = dropPlace = -1;
}

int CDNDListCtrl::MarkerY(int place) const {
  const int count = GetItemCount();
  RECT row{};
  // The place after the last row has no row of its own, so the marker sits on the last row's
  // bottom edge.
  if (place >= count && count >= 2) {
    GetItemRect(count - 1, &row, LVIR_BOUNDS);
    return row.bottom;
  }
  GetItemRect(std::min(place, count - 1), &row, LVIR_BOUNDS);
  return row.top;
}

void CDNDListCtrl::EraseMarker(int place) {
  if (place < 0) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int count = GetItemCount();
  // The marker straddles the row's top: the row and the one above it are drawn again; at the
  // first and last rows up to the client area's edge.
  RECT area{};
  GetItemRect(std::clamp(place, 0, count - 1), &area, LVIR_BOUNDS);
  if (place > 0) {
    RECT above{};
    // In a list of three, place 1 repaints rows 0 and 1. Place 3 is limited to row 2 both here and
    // above, and the area then runs to the bottom of the window.
    GetItemRect(std::min(place - 1, count - 1), &above, LVIR_BOUNDS);
    area.top = above.top;
  } else {
    area.top = client.top;
  }
  if (place >= count - 1) area.bottom = client.bottom;
  area.left = client.left;
  area.right = client.right;
  ::InvalidateRect(m_hWnd, &area, TRUE);
}

void CDNDListCtrl::DrawMarker(int place) {
  if (place < 0 || GetItemCount() == 0) return;
  RECT row{};
  GetItemRect(std::min(place, GetItemCount() - 1), &row, LVIR_BOUNDS);
  const int y = MarkerY(place);
  const HDC dc = ::GetDC(m_hWnd);
  const CBrush brush(kMarkerColour);
  const HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  // FillRect leaves out the bottom edge, so with y at 40 the bar covers 38 to 40. The arrowheads
  // reach from 34 to 44 with their tips at 39, which is why erasing covers both neighbouring rows.
  const RECT bar{row.left, y - 2, row.right, y + 1};
  ::FillRect(dc, &bar, brush);
  const POINT left[] = {{row.left, y - 6}, {row.left, y + 4}, {row.left + 5, y - 1}};
  const POINT right[] = {{row.right, y - 6}, {row.right, y + 4}, {row.right - 6, y - 1}};
  ::Polygon(dc, left, 3);
  ::Polygon(dc, right, 3);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::ReleaseDC(m_hWnd, dc);
}

int CDNDListCtrl::ColumnCount() const {
  const HWND header = GetHeaderWindow();
  // Without a header the list counts as one column, so MoveRow still carries the row's text.
  return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

void CXListCtrl::PreSubclassWindow() {
  CDNDListCtrl::PreSubclassWindow();
  // The header can be attached only now that m_hWnd is set.
  header.AttachToList(m_hWnd);
}
