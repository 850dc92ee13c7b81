// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/dialogs/resize_stack.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/window_batch.h"

namespace {

// Half a length, rounded half up, through single precision as the layout always took it.
int Centre(int length) { return static_cast<int>(static_cast<double>(static_cast<float>(length) * 0.5f) + 0.5); }

// Whether a code anchors a horizontal edge to the right (2) or the centre (4); other codes on
// a horizontal edge are the left anchor, and likewise for vertical edges with the bottom (3).
int Horizontal(int code) { return code == RS_RIGHT || code == RS_CENTER ? code : RS_LEFT; }
// A code meant for the other axis falls back as well: RS_RIGHT on a vertical edge counts as the
// top.
int Vertical(int code) { return code == RS_BOTTOM || code == RS_CENTER ? code : RS_TOP; }

// The offset of an edge at `at` in a parent of that far edge and centre.
int OffsetOf(int code, int at, int far_edge, int centre) {
  // In a parent 400 wide, an edge at 390 has the offset 10 from the right, or -190 from the centre
  // at 200.
  if (code == RS_RIGHT || code == RS_BOTTOM) return far_edge - at;
  if (code == RS_CENTER) return centre - at;
  return at;
}

// The edge back from its offset.
int EdgeOf(int code, int offset, int far_edge, int centre) {
  // Undoes OffsetOf against the new size: when that parent grows to 500, the offset 10 gives 490,
  // and -190 from the centre at 250 gives 440.
  if (code == RS_RIGHT || code == RS_BOTTOM) return far_edge - offset;
  if (code == RS_CENTER) return centre - offset;
  return offset;
}

}  // namespace

// Measures each edge against its anchor at the parent's present size, so it has to be called while
// parent and child stand in the layout to be kept. Adding a window twice makes two items.
BOOL CResizeStack::AddWindow(HWND hwnd, int left, int top, int right, int bottom, DWORD flags) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  const HWND parent = GetParent(hwnd);
  if (!parent || !IsWindow(parent)) return FALSE;
  RECT client{};
  GetClientRect(parent, &client);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  // The offsets are relative to the parent's client area, so the screen rectangle is mapped into
  // it first.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  // A client rectangle starts at zero, so right and bottom are its width and height; a width of
  // 401 has its centre at 201.
  const int cx = Centre(client.right), cy = Centre(client.bottom);
  auto item = std::make_unique<SResizeItem>();
  *item = SResizeItem{hwnd, left, top, right, bottom,
                      OffsetOf(Horizontal(left), rect.left, client.right, cx),
                      OffsetOf(Vertical(top), rect.top, client.bottom, cy),
                      OffsetOf(Horizontal(right), rect.right, client.right, cx),
                      OffsetOf(Vertical(bottom), rect.bottom, client.bottom, cy),
                      flags};
  items_.push_back(std::move(item));
  return TRUE;
}

BOOL CResizeStack::AddWindow(CWnd* window, int left, int top, int right, int bottom, DWORD flags) {
  return window ? AddWindow(window->m_hWnd, left, top, right, bottom, flags) : FALSE;
}

BOOL CResizeStack::AddDlgItem(HWND dialog, int id, int left, int top, int right, int bottom, DWORD flags) {
  // An id without a control gives a null handle, which AddWindow refuses with FALSE.
  return dialog ? AddWindow(GetDlgItem(dialog, id), left, top, right, bottom, flags) : FALSE;
}

BOOL CResizeStack::RemoveWindow(CWnd* window) {
  if (!window) return FALSE;
  // Matches by handle and stops at the first item, so a window added twice keeps its second one.
  const auto found = std::find_if(items_.begin(), items_.end(), [window](const auto& item) { return item->hwnd == window->m_hWnd; });
  if (found == items_.end()) return FALSE;
  items_.erase(found);
  return TRUE;
}

BOOL CResizeStack::RemoveAll() {
  items_.clear();
  return TRUE;
}

BOOL CResizeStack::RemoveDeadWindows() {
  // Resize skips destroyed windows anyway; this drops their items from the list.
  std::erase_if(items_, [](const auto& item) { return !IsWindow(item->hwnd); });
  return TRUE;
}

BOOL CResizeStack::Resize(CWnd* parent) {
  HDWP batch = BeginDeferWindowPos(static_cast<int>(items_.size()));
  for (const auto& item : items_) {
    // DeferWindowPos may return a different handle, which replaces the old one, and returns null
    // on failure; the batch is then lost and the loop stops.
    if (!batch) break;
    if (!IsWindow(item->hwnd)) continue;
    RECT client{};
    GetClientRect(parent->m_hWnd, &client);
    const int cx = Centre(std::abs(client.right - client.left)), cy = Centre(std::abs(client.bottom - client.top));
    // Each edge is placed on its own, so the anchors decide between moving and stretching. With
    // offsets of 10 from the left and 10 from the right, a parent growing from 400 to 500 widens
    // the child from 380 to 480; with both edges anchored right, it keeps its width and moves by
    // 100.
    const int left = EdgeOf(Horizontal(item->left), item->offsetLeft, client.right, cx);
    const int top = EdgeOf(Vertical(item->top), item->offsetTop, client.bottom, cy);
    const int right = EdgeOf(Horizontal(item->right), item->offsetRight, client.right, cx);
    const int bottom = EdgeOf(Vertical(item->bottom), item->offsetBottom, client.bottom, cy);
    batch = DeferWindowPos(batch, item->hwnd, nullptr, left, top, right - left, bottom - top,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  // The windows take their new places here, together, rather than one by one in the loop.
  if (batch) EndDeferWindowPos(batch);
  // Runs after the batch, so that each window is invalidated at its new size. RSF_ERASE has an
  // effect only together with RSF_INVALIDATE.
  for (const auto& item : items_) {
    if (IsWindow(item->hwnd) && (item->flags & RSF_INVALIDATE)) {
      InvalidateRect(item->hwnd, nullptr, (item->flags & RSF_ERASE) ? TRUE : FALSE);
    }
  }
  return TRUE;
}
