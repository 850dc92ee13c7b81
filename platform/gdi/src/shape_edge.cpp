// SPDX-License-Identifier: GPL-3.0-or-later
// 3-D edges: up to two one-pixel borders (outer, then inner) in system colours. The top
// and left sides take the "light" colour of a border, the bottom and right sides the
// "dark" one; the bottom and right sides run the whole length, so they own the corners
// they share with the top and left ones.
#include <optional>

#include "platform/gdi/draw.h"
#include "platform/gdi/src/raster_span.h"

namespace kp::gdi {
namespace {

struct BorderColors {
  int top_left;
  int bottom_right;
};

// The colours of the outer or inner border, none when `edge` has no such border.
std::optional<BorderColors> ColorsOf(UINT edge, UINT flags, bool outer) {
  const UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
  const UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
  if (!(edge & (raised | sunken))) return std::nullopt;
  if (flags & BF_MONO) {
    return outer ? BorderColors{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME} : BorderColors{COLOR_WINDOW, COLOR_WINDOW};
  }
  if (flags & BF_FLAT) {
    return outer ? BorderColors{COLOR_BTNSHADOW, COLOR_BTNSHADOW} : BorderColors{COLOR_BTNFACE, COLOR_BTNFACE};
  }
  const bool soft = (flags & BF_SOFT) != 0;
  // The top-left side of the outer border takes the milder colour (3-D light when raised,
  // shadow when sunken) and the inner one the stronger; soft edges swap them.
  const bool strong_top_left = outer == soft;
  if (edge & raised) {
    return BorderColors{strong_top_left ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT,
                        outer ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW};
  }
  return BorderColors{strong_top_left ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, outer ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT};
}

class EdgePainter {
 public:
  explicit EdgePainter(DeviceContext& dc) : dc_(dc), mode_(dc, R2_COPYPEN), box_(ClipBox(dc)) {}

  // A logical rectangle in a system colour.
  void Fill(const RECT& logical, int color) {
    if (EmptyRect(logical)) return;
    ColorPainter painter(dc_, ColorRefToRgb(GetSysColor(color)));
    RectSpans(dc_.ToSurface(logical), box_, painter);
  }

  // One border on the sides `flags` names; `r` shrinks by the sides drawn.
  void Border(RECT& r, const BorderColors& colors, UINT flags) {
    const LONG top_end = (flags & BF_RIGHT) ? r.right - 1 : r.right;
    const LONG left_end = (flags & BF_BOTTOM) ? r.bottom - 1 : r.bottom;
    if (flags & BF_TOP) Fill({r.left, r.top, top_end, r.top + 1}, colors.top_left);
    if (flags & BF_LEFT) Fill({r.left, r.top, r.left + 1, left_end}, colors.top_left);
    if (flags & BF_BOTTOM) Fill({r.left, r.bottom - 1, r.right, r.bottom}, colors.bottom_right);
    if (flags & BF_RIGHT) Fill({r.right - 1, r.top, r.right, r.bottom}, colors.bottom_right);
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_BOTTOM) --r.bottom;
    if (flags & BF_RIGHT) --r.right;
  }

 private:
  DeviceContext& dc_;
  MixModeScope mode_;
  RECT box_;
};

bool DrawEdges(DeviceContext& dc, RECT* rect, UINT edge, UINT flags) {
  if (!rect || (flags & BF_DIAGONAL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  RECT inside = *rect;
  EdgePainter painter(dc);
  for (const bool outer : {true, false}) {
    const auto colors = ColorsOf(edge, flags, outer);
    if (colors && !EmptyRect(inside)) painter.Border(inside, *colors, flags);
  }
  if (flags & BF_MIDDLE) painter.Fill(inside, (flags & (BF_FLAT | BF_MONO)) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rect = inside;
  return true;
}

}  // namespace
}  // namespace kp::gdi

extern "C" KPLATFORM_API BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  return kp::gdi::DrawOnDC(
      dc, [&](kp::gdi::DeviceContext& context) { return kp::gdi::DrawEdges(context, rect, edge, flags); });
}
