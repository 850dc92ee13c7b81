// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/frame_control.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/user.h"

namespace {

using kp::ui::ScopedSelect;

// Points of a glyph on a grid of 16 x 16 units, scaled into the glyph's square.
struct GridPoint {
  int x, y;
};

class GlyphCanvas {
 public:
  GlyphCanvas(HDC dc, const RECT& rect, int height, COLORREF color)
      : dc_(dc), color_(color), size_(Size(rect, height)) {
    left_ = rect.left + (rect.right - rect.left - size_) / 2;
    top_ = rect.top + (rect.bottom - rect.top - size_) / 2;
  }

  POINT At(GridPoint p) const { return POINT{left_ + p.x * size_ / 16, top_ + p.y * size_ / 16}; }

  void Fill(std::initializer_list<GridPoint> grid) const {
    std::vector<POINT> points;
    for (GridPoint p : grid) points.push_back(At(p));
    const HBRUSH brush = CreateSolidBrush(color_);
    const HPEN pen = CreatePen(PS_SOLID, 1, color_);
    {
      const ScopedSelect with_brush(dc_, brush), with_pen(dc_, pen);
      Polygon(dc_, points.data(), static_cast<int>(points.size()));
    }
    DeleteObject(brush);
    DeleteObject(pen);
  }

  // A stroke `weight` sixteenths wide (at least one pixel) through the points.
  void Stroke(std::initializer_list<GridPoint> grid, int weight) const {
    std::vector<POINT> points;
    for (GridPoint p : grid) points.push_back(At(p));
    const HPEN pen = CreatePen(PS_SOLID, std::max(1, weight * size_ / 16), color_);
    {
      const ScopedSelect with_pen(dc_, pen);
      Polyline(dc_, points.data(), static_cast<int>(points.size()));
    }
    DeleteObject(pen);
  }

  void Disc(GridPoint from, GridPoint to) const {
    const HBRUSH brush = CreateSolidBrush(color_);
    const HPEN pen = CreatePen(PS_SOLID, 1, color_);
    {
      const ScopedSelect with_brush(dc_, brush), with_pen(dc_, pen);
      const POINT a = At(from), b = At(to);
      Ellipse(dc_, a.x, a.y, b.x, b.y);
    }
    DeleteObject(brush);
    DeleteObject(pen);
  }

  void Frame(GridPoint from, GridPoint to, int top_weight) const {
    Stroke({from, {to.x, from.y}, to, {from.x, to.y}, from}, 1);
    Fill({from, {to.x, from.y}, {to.x, from.y + top_weight}, {from.x, from.y + top_weight}});
  }

 private:
  static int Size(const RECT& rect, int height) {
    const int side = std::min(rect.right - rect.left, rect.bottom - rect.top);
    return height > 0 ? height : side;
  }

  HDC dc_;
  COLORREF color_;
  int size_;
  int left_ = 0, top_ = 0;
};

void DrawGrip(const GlyphCanvas& canvas, int offset) {
  for (int step = 0; step < 3; ++step) {
    const int from = 4 + step * 4 + offset;
    canvas.Stroke({{16, from}, {from, 16}}, 1);
  }
}

}  // namespace

namespace kp::ui {

bool DrawSymbolGlyph(HDC dc, const RECT& rect, wchar_t ch, int height, COLORREF color) {
  const GlyphCanvas c(dc, rect, height, color);
  switch (ch) {
    case L'3': c.Fill({{10, 3}, {10, 13}, {5, 8}}); return true;
    case L'4': c.Fill({{6, 3}, {6, 13}, {11, 8}}); return true;
    case L'5': c.Fill({{3, 10}, {13, 10}, {8, 5}}); return true;
    case L'6': c.Fill({{3, 6}, {13, 6}, {8, 11}}); return true;
    case L't': c.Fill({{5, 10}, {11, 10}, {8, 7}}); return true;
    case L'u': c.Fill({{5, 7}, {11, 7}, {8, 10}}); return true;
    case L'8': c.Fill({{6, 5}, {6, 11}, {9, 8}}); return true;
    case L'a': c.Stroke({{4, 8}, {7, 11}, {12, 5}}, 2); return true;
    case L'h': c.Disc({5, 5}, {11, 11}); return true;
    case L'o': DrawGrip(c, 1); return true;
    case L'p': DrawGrip(c, 0); return true;
    case L'r':
      c.Stroke({{4, 4}, {12, 12}}, 2);
      c.Stroke({{12, 4}, {4, 12}}, 2);
      return true;
    case L'0': c.Fill({{4, 11}, {11, 11}, {11, 13}, {4, 13}}); return true;
    case L'1': c.Frame({3, 3}, {13, 13}, 2); return true;
    case L'2':
      c.Frame({6, 2}, {14, 9}, 2);
      c.Frame({2, 7}, {10, 14}, 2);
      return true;
    default: return false;
  }
}

}  // namespace kp::ui

namespace {

// A glyph on a face: grey with a white relief when inactive, moved by a pixel when pushed.
void FaceGlyph(HDC dc, RECT rect, wchar_t ch, UINT state) {
  const int side = std::min(rect.right - rect.left, rect.bottom - rect.top);
  const int height = side * 3 / 4;
  if (state & DFCS_PUSHED) OffsetRect(&rect, 1, 1);
  if (state & DFCS_INACTIVE) {
    RECT relief = rect;
    OffsetRect(&relief, 1, 1);
    kp::ui::DrawSymbolGlyph(dc, relief, ch, height, GetSysColor(COLOR_BTNHIGHLIGHT));
    kp::ui::DrawSymbolGlyph(dc, rect, ch, height, GetSysColor(COLOR_BTNSHADOW));
    return;
  }
  kp::ui::DrawSymbolGlyph(dc, rect, ch, height, GetSysColor(COLOR_BTNTEXT));
}

RECT Face(HDC dc, const RECT& rect, UINT state) {
  kp::ui::ButtonFace face;
  face.pushed = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
  face.flat = (state & (DFCS_FLAT | DFCS_MONO)) != 0;
  return kp::ui::DrawButtonFace(dc, rect, face);
}

bool DrawButton(HDC dc, RECT* rect, UINT state) {
  const bool pushed = (state & DFCS_PUSHED) != 0, inactive = (state & DFCS_INACTIVE) != 0;
  if (state & DFCS_BUTTONPUSH) {
    const RECT inside = Face(dc, *rect, state);
    if (state & DFCS_ADJUSTRECT) *rect = inside;
    return true;
  }
  if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
    kp::ui::DrawRadioGlyph(dc, *rect, (state & DFCS_CHECKED) != 0, pushed, inactive);
    return true;
  }
  UINT check = (state & DFCS_CHECKED) ? 1 : 0;  // BST_CHECKED
  if ((state & DFCS_BUTTON3STATE) && check) check = 2;  // BST_INDETERMINATE
  kp::ui::DrawCheckGlyph(dc, *rect, check, pushed, inactive);
  return true;
}

bool DrawScroll(HDC dc, const RECT& rect, UINT state) {
  const UINT part = state & 0xFF;
  if (part == DFCS_SCROLLSIZEGRIP || part == DFCS_SCROLLSIZEGRIPRIGHT) {
    kp::ui::FillSysColor(dc, rect, COLOR_BTNFACE);
    kp::ui::DrawSymbolGlyph(dc, rect, L'p', 0, GetSysColor(COLOR_BTNHIGHLIGHT));
    kp::ui::DrawSymbolGlyph(dc, rect, L'o', 0, GetSysColor(COLOR_BTNSHADOW));
    return true;
  }
  static constexpr std::array<wchar_t, 6> kArrows{L'5', L'6', L'3', L'4', 0, L'6'};
  if (part >= kArrows.size() || !kArrows[part]) return false;
  FaceGlyph(dc, Face(dc, rect, state), kArrows[part], state);
  return true;
}

bool DrawCaption(HDC dc, const RECT& rect, UINT state) {
  static constexpr std::array<wchar_t, 4> kSymbols{L'r', L'0', L'1', L'2'};
  const UINT part = state & 0xFF;
  const RECT inside = Face(dc, rect, state);
  if (part < kSymbols.size()) {
    FaceGlyph(dc, inside, kSymbols[part], state);
  } else if (part == DFCS_CAPTIONHELP) {
    kp::ui::DrawControlText(dc, L"?", inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE, (state & DFCS_INACTIVE) != 0);
  } else {
    return false;
  }
  return true;
}

bool DrawMenuMark(HDC dc, const RECT& rect, UINT state) {
  static constexpr std::array<wchar_t, 5> kMarks{L'8', L'a', L'h', 0, L'8'};
  const UINT part = state & 0xFF;
  if (part >= kMarks.size() || !kMarks[part]) return false;
  const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &rect, white);
  kp::ui::DrawSymbolGlyph(dc, rect, kMarks[part], 0, RGB(0, 0, 0));
  return true;
}

}  // namespace

extern "C" KPLATFORM_API BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
  if (!hdc || !lprc) return FALSE;
  switch (uType) {
    case DFC_BUTTON: return DrawButton(hdc, lprc, uState) ? TRUE : FALSE;
    case DFC_SCROLL: return DrawScroll(hdc, *lprc, uState) ? TRUE : FALSE;
    case DFC_CAPTION: return DrawCaption(hdc, *lprc, uState) ? TRUE : FALSE;
    case DFC_MENU:
    case DFC_POPUPMENU: return DrawMenuMark(hdc, *lprc, uState) ? TRUE : FALSE;
    default: return FALSE;
  }
}
