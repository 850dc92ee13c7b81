// SPDX-License-Identifier: GPL-3.0-or-later
// The rectangle helpers. Rectangles are right-bottom exclusive; one with no area is empty.
#include <algorithm>

#include "platform/ui/core/src/window.h"
#include "platform/ui/user.h"

namespace {

using kp::ui::WrappingAdd;
using kp::ui::WrappingSub;

// Implements the Win32 rectangle calls on plain values, with no shared state. A null pointer makes
// a call return FALSE, except that IsRectEmpty counts null as empty. An inverted rectangle is as
// empty as one of zero width, and intersecting, joining or subtracting stores a result without
// area as four zeros.
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// Both sides move, so a width of 10 with dx 2 becomes 14. Negative values shrink, and may leave
// the rectangle inverted.
BOOL InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  *lprc = RECT{WrappingSub(lprc->left, dx), WrappingSub(lprc->top, dy), WrappingAdd(lprc->right, dx),
               WrappingAdd(lprc->bottom, dy)};
  return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  *lprc = RECT{WrappingAdd(lprc->left, dx), WrappingAdd(lprc->top, dy), WrappingAdd(lprc->right, dx),
               WrappingAdd(lprc->bottom, dy)};
  return TRUE;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
  // Built in a local before anything is stored, so the destination may be one of the sources.
  const RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
               std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
  *lprcDst = Empty(r) ? RECT{0, 0, 0, 0} : r;
  return !Empty(r);
}

BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
  // An empty source is left out, not joined: taking in (0, 0, 0, 0) would otherwise stretch (10,
  // 10, 20, 20) to the origin.
  if (Empty(*lprcSrc1) || Empty(*lprcSrc2)) {
    *lprcDst = Empty(*lprcSrc1) ? (Empty(*lprcSrc2) ? RECT{0, 0, 0, 0} : *lprcSrc2) : *lprcSrc1;
    return !Empty(*lprcDst);
  }
  *lprcDst = RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                  std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
  return TRUE;
}

// The first rectangle less the second, where what is left is still a rectangle: the
// second must cover the first across one whole side.
BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
  RECT result = *lprcSrc1;
  RECT overlap{};
  // (0, 0, 10, 10) less (0, 0, 10, 4) leaves (0, 4, 10, 10), while less (2, 0, 8, 4) it stays
  // whole, as no full side is covered. If the second covers all of the first, the first branch
  // moves top down to bottom and the result is empty.
  if (IntersectRect(&overlap, lprcSrc1, lprcSrc2)) {
    const bool full_width = overlap.left == result.left && overlap.right == result.right;
    const bool full_height = overlap.top == result.top && overlap.bottom == result.bottom;
    if (full_width && overlap.top == result.top) result.top = overlap.bottom;
    else if (full_width && overlap.bottom == result.bottom) result.bottom = overlap.top;
    else if (full_height && overlap.left == result.left) result.left = overlap.right;
    else if (full_height && overlap.right == result.right) result.right = overlap.left;
  }
  *lprcDst = Empty(result) ? RECT{0, 0, 0, 0} : result;
  return !Empty(result);
}

BOOL EqualRect(const RECT* lprc1, const RECT* lprc2) {
  if (!lprc1 || !lprc2) return FALSE;
  // Compares the numbers alone, so two empty rectangles with different corners are not equal.
  return lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
         lprc1->bottom == lprc2->bottom;
}

BOOL IsRectEmpty(const RECT* lprc) { return !lprc || Empty(*lprc); }

// For (0, 0, 10, 10) the point (9, 9) is inside and (10, 9) is not.
BOOL PtInRect(const RECT* lprc, POINT pt) {
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}
