// SPDX-License-Identifier: GPL-3.0-or-later
// CPoint, CSize and CRect: the Win32 POINT, SIZE and RECT with arithmetic. They derive from
// the plain structures, so a CRect* passes wherever a RECT* is wanted. A rectangle excludes
// its right and bottom edges; an empty one has no area, a null one is all zeros.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

class CSize : public SIZE {
 public:
  constexpr CSize() : SIZE{0, 0} {}
  constexpr CSize(int cx_value, int cy_value) : SIZE{cx_value, cy_value} {}
  constexpr CSize(SIZE size) : SIZE(size) {}

  constexpr bool operator==(const SIZE& other) const { return cx == other.cx && cy == other.cy; }
  constexpr CSize operator+(SIZE other) const { return CSize(cx + other.cx, cy + other.cy); }
  constexpr CSize operator-(SIZE other) const { return CSize(cx - other.cx, cy - other.cy); }
  constexpr CSize operator-() const { return CSize(-cx, -cy); }
  constexpr CSize& operator+=(SIZE other) { return *this = *this + other; }
  constexpr CSize& operator-=(SIZE other) { return *this = *this - other; }
};

class CPoint : public POINT {
 public:
  constexpr CPoint() : POINT{0, 0} {}
  constexpr CPoint(int x_value, int y_value) : POINT{x_value, y_value} {}
  constexpr CPoint(POINT point) : POINT(point) {}
  constexpr explicit CPoint(SIZE size) : POINT{size.cx, size.cy} {}
  // A point packed as lParam packs it: x in the low word, y in the high word, both signed.
  constexpr explicit CPoint(LPARAM packed)
      : POINT{static_cast<short>(packed & 0xFFFF), static_cast<short>((packed >> 16) & 0xFFFF)} {}

  constexpr void Offset(int dx, int dy) { x += dx, y += dy; }
  constexpr void Offset(SIZE size) { Offset(size.cx, size.cy); }
  constexpr void SetPoint(int x_value, int y_value) { x = x_value, y = y_value; }

  constexpr bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
  constexpr CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
  constexpr CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
  constexpr CSize operator-(POINT other) const { return CSize(x - other.x, y - other.y); }
  constexpr CPoint operator+(POINT other) const { return CPoint(x + other.x, y + other.y); }
  constexpr CPoint operator-() const { return CPoint(-x, -y); }
  constexpr CPoint& operator+=(SIZE size) { return *this = *this + size; }
  constexpr CPoint& operator-=(SIZE size) { return *this = *this - size; }
  constexpr CPoint& operator+=(POINT other) { return *this = *this + other; }
};

class KPLATFORM_API CRect : public RECT {
 public:
  constexpr CRect() : RECT{0, 0, 0, 0} {}
  constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  constexpr CRect(const RECT& rect) : RECT(rect) {}
  constexpr CRect(POINT top_left, SIZE size) : RECT{top_left.x, top_left.y, top_left.x + size.cx, top_left.y + size.cy} {}
  constexpr CRect(POINT top_left, POINT bottom_right) : RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y} {}

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr CSize Size() const { return CSize(Width(), Height()); }
  constexpr CPoint TopLeft() const { return CPoint(left, top); }
  constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
  constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Empty: no area (width or height zero or negative).
  constexpr BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
  constexpr BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr BOOL PtInRect(POINT point) const {
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }
  constexpr BOOL EqualRect(const RECT& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }

  constexpr void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  constexpr void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
  constexpr void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  constexpr void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
  constexpr void InflateRect(const RECT& by) { InflateRect(by.left, by.top, by.right, by.bottom); }
  constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  constexpr void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
  constexpr void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  constexpr void DeflateRect(const RECT& by) { DeflateRect(by.left, by.top, by.right, by.bottom); }
  constexpr void OffsetRect(int dx, int dy) { left += dx, top += dy, right += dx, bottom += dy; }
  constexpr void OffsetRect(POINT by) { OffsetRect(by.x, by.y); }
  constexpr void OffsetRect(SIZE by) { OffsetRect(by.cx, by.cy); }
  constexpr void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  // Swaps the edges where right < left or bottom < top.
  void NormalizeRect();
  // This rectangle becomes the overlap of the two (empty when they do not overlap: then it
  // is set to all zeros and FALSE comes back).
  BOOL IntersectRect(const RECT& first, const RECT& second);
  // This rectangle becomes the smallest one holding both; empty inputs are ignored.
  BOOL UnionRect(const RECT& first, const RECT& second);

  constexpr operator LPRECT() { return this; }
  constexpr operator LPCRECT() const { return this; }
  constexpr bool operator==(const RECT& other) const { return EqualRect(other) != FALSE; }
  constexpr CRect operator+(POINT by) const { return Offset(by.x, by.y); }
  constexpr CRect operator-(POINT by) const { return Offset(-by.x, -by.y); }
  constexpr CRect operator+(SIZE by) const { return Offset(by.cx, by.cy); }
  constexpr CRect operator-(SIZE by) const { return Offset(-by.cx, -by.cy); }
  constexpr CRect& operator+=(POINT by) { return *this = *this + by; }
  constexpr CRect& operator-=(POINT by) { return *this = *this - by; }
  constexpr CRect& operator+=(SIZE by) { return *this = *this + by; }
  constexpr CRect& operator-=(SIZE by) { return *this = *this - by; }
  CRect operator&(const RECT& other) const;
  CRect operator|(const RECT& other) const;
  CRect& operator&=(const RECT& other) { return *this = *this & other; }
  CRect& operator|=(const RECT& other) { return *this = *this | other; }

 private:
  constexpr CRect Offset(int dx, int dy) const { return CRect(left + dx, top + dy, right + dx, bottom + dy); }
};
