// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/device_dispatch.h"

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

namespace {

// Draws one outline in device units with plain GDI: DrawOnDevice chooses between a bare outline
// stroke and a solid fill followed by a pen stroke. Both go through PaintTraced, which selects pen
// and brush, records the outline as a path by way of TraceOutline and TraceLine, paints it and
// puts the old objects back. Colours come from the colour transform and the width of wider pens
// from the mapper.
constexpr uint32_t kSolidDashes = 0xFFFFFFFF;
constexpr int32_t kPointedCap = 3;

POINT Rounded(tagFPOINT p) { return POINT{static_cast<LONG>(p.x + 0.5f), static_cast<LONG>(p.y + 0.5f)}; }

// The two controls of the cubic that draws the quadratic from `a` over `control` to `b`.
void RaisedControls(tagFPOINT a, tagFPOINT control, tagFPOINT b, POINT* out) {
  // With a at 0, the control at 3 and b at 6 the cubic's controls land at 2 and 4 and its end at
  // 6. The start point is left out because PolyBezierTo begins at the current position.
  out[0] = Rounded({a.x + (control.x - a.x) * 2 / 3, a.y + (control.y - a.y) * 2 / 3});
  out[1] = Rounded({b.x + (control.x - b.x) * 2 / 3, b.y + (control.y - b.y) * 2 / 3});
  out[2] = Rounded(b);
}

// The kind at a segment's first point decides how many points it takes, so i steps by 3, 2 or 1
// and the kinds of control points are passed over. p[0] is read before any check, so the polyline
// must have a point; TraceOutline skips those without.
void TraceLine(HDC dc, const tagFMEGAPLINE_RT& line) {
  const tagFPOINT* p = line.points;
  const POINT start = Rounded(p[0]);
  MoveToEx(dc, start.x, start.y, nullptr);
  for (int32_t i = 0; i + 1 < line.count;) {
    POINT run[3];
    // A curve is drawn only if its end point lies inside the array: at i = 0 a cubic needs 4
    // points, and with 3 it becomes a straight line to point 1.
    if (line.kinds[i] == kKindCubic && i + 3 < line.count) {
      for (int k = 0; k < 3; ++k) run[k] = Rounded(p[i + 1 + k]);
      PolyBezierTo(dc, run, 3);
      i += 3;
    } else if (line.kinds[i] == kKindQuadratic && i + 2 < line.count) {
      RaisedControls(p[i], p[i + 1], p[i + 2], run);
      PolyBezierTo(dc, run, 3);
      i += 2;
    } else {
      run[0] = Rounded(p[i + 1]);
      LineTo(dc, run[0].x, run[0].y);
      i += 1;
    }
  }
  // Closing the figure gives the stroke a join at the start point, where it would otherwise show
  // two end caps.
  if (line.flags != 0) CloseFigure(dc);
}

bool HasClosed(const tagFMEGAPPLINE_RT* outline) {
  for (int32_t i = 0; i < outline->count; ++i) {
    if (outline->lines[i].flags != 0 && outline->lines[i].count > 0) return true;
  }
  return false;
}

// Traces the outline as one path and paints it with `paint`, the pen and brush selected for it.
void PaintTraced(HDC dc, const tagFMEGAPPLINE_RT* outline, bool closed_only, HGDIOBJ pen, HGDIOBJ brush,
                 BOOL (*paint)(HDC)) {
  // A null pen leaves the selected one in place; old_pen is then null too, so nothing is put back
  // for it.
  const HGDIOBJ old_pen = pen ? SelectObject(dc, pen) : nullptr;
  const HGDIOBJ old_brush = SelectObject(dc, brush);
  BeginPath(dc);
  TraceOutline(dc, outline, closed_only);
  EndPath(dc);
  // FillPath and StrokePath use up the path, which is why a fill and a stroke of the same outline
  // trace it twice.
  paint(dc);
  SelectObject(dc, old_brush);
  if (old_pen) SelectObject(dc, old_pen);
}

// Strokes the outline as one path with the pen (the selected one for null) and no brush.
void StrokeOutline(HDC dc, const tagFMEGAPPLINE_RT* outline, HGDIOBJ pen) {
  PaintTraced(dc, outline, false, pen, GetStockObject(NULL_BRUSH), StrokePath);
}

// The fill's colour: a solid fill's own, or for any fill the fixed colour of the transform.
bool SolidColor(const tagFillStylePack& fill, IOrvColorTransform* color, COLORREF* rgb) {
  // Kinds other than 1 pass only when the transform reports a fixed colour. The colour painted
  // comes from TransformColor in both cases.
  if (fill.pFillData->kind != 1) {
    int fixed = 0;
    tagCOLORDATALITE fixed_color{};
    if (FAILED(color->GetFixedColor(&fixed, &fixed_color)) || !fixed) return false;
  }
  return SUCCEEDED(color->TransformColor(&fill.pFillData->color, rgb));
}

void FillSolid(HDC dc, const tagFMEGAPPLINE_RT* outline, COLORREF rgb) {
  const HBRUSH brush = CreateSolidBrush(rgb);
  // Open polylines stay out because FillPath would close and fill them as well.
  PaintTraced(dc, outline, true, GetStockObject(NULL_PEN), brush, FillPath);
  DeleteObject(brush);
}

// Whether GDI draws the pen as the engine means it.
bool GdiDrawsPen(const tagPenStylePack& pen) {
  const tagORVPENSTYLEDATA& data = *pen.data;
  return data.dwDash0 == kSolidDashes && data.dwDash1 == kSolidDashes && !pen.start_arrow && !pen.end_arrow &&
         data.fNibStretch == 1.0f && data.nCap != kPointedCap;
}

DWORD GdiCap(int32_t cap) {
  switch (cap) {
    case 1: return PS_ENDCAP_SQUARE;
    case 2: return PS_ENDCAP_ROUND;
    default: return PS_ENDCAP_FLAT;
  }
}

DWORD GdiJoin(int32_t join) {
  switch (join) {
    case 0: return PS_JOIN_MITER;
    case 1: return PS_JOIN_ROUND;
    default: return PS_JOIN_BEVEL;
  }
}

// A hairline of the pack's width for thin pens, else a geometric pen of the mapped width.
HPEN MakePen(IOrvMapper* mapper, const tagPenStylePack& pen, COLORREF rgb) {
  const tagORVPENSTYLEDATA& data = *pen.data;
  float width = 0;
  const int document_width = data.nWidth;
  // Geometric pens start at a mapped width of 1.5, which rounds to 2; a mapped 1.4, or a failed
  // mapping, takes the pack's width instead.
  if (document_width <= 1 || FAILED(mapper->ConvertCoordsToFloat(&document_width, &width, 1, kMapLengths)) ||
      width < 1.5f) {
    return CreatePen(PS_SOLID, static_cast<int>(pen.width), rgb);
  }
  const LOGBRUSH brush{BS_SOLID, rgb, 0};
  return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | GdiCap(data.nCap) | GdiJoin(data.nJoin),
                      static_cast<DWORD>(width + 0.5f), &brush, 0, nullptr);
}

void StrokeWithGdiPen(IOrvMapper* mapper, HDC dc, const tagFMEGAPPLINE_RT* outline, const tagPenStylePack& pen,
                      IOrvColorTransform* color) {
  COLORREF rgb = 0;
  if (FAILED(color->TransformColor(&pen.data->color, &rgb))) return;
  const HPEN gdi_pen = MakePen(mapper, pen, rgb);
  if (!gdi_pen) return;
  float old_limit = 10.0f;
  // The limit belongs to the device context, so the old one is put back after the stroke, but only
  // if this call succeeded in changing it.
  const bool limited = SetMiterLimit(dc, 2.0f * static_cast<float>(pen.data->nMiterLimit), &old_limit);
  StrokeOutline(dc, outline, gdi_pen);
  if (limited) SetMiterLimit(dc, old_limit, nullptr);
  DeleteObject(gdi_pen);
}

}  // namespace

void TraceOutline(HDC dc, const tagFMEGAPPLINE_RT* outline, bool closed_only) {
  for (int32_t i = 0; outline && i < outline->count; ++i) {
    const tagFMEGAPLINE_RT& line = outline->lines[i];
    if (line.count == 0 || (closed_only && line.flags == 0)) continue;
    TraceLine(dc, line);
  }
}

void DrawOnDevice(IOrvMapper* mapper, HDC dc, const tagFMEGAPPLINE_RT* outline, IOrvColorTransform* color,
                  const tagFillStylePack* fill, const tagPenStylePack* pen, const RECT* /*fill_bounds*/,
                  const uint32_t* device) {
  if (!outline || !dc) return;
  // The record is passed from word 1 on, so index 2 is word 3, the quality class.
  const bool outline_only = (device[2] & 0xF) == 1;
  if (!color || outline_only) {
    StrokeOutline(dc, outline, outline_only ? GetStockObject(BLACK_PEN) : nullptr);
    return;
  }
  COLORREF rgb = 0;
  // The fill goes first so that the stroke lies over its edge. HasClosed spares the colour lookup
  // and the brush when no polyline could be filled.
  if (fill && fill->pFillData && fill->pFillData->kind != 0 && HasClosed(outline) && SolidColor(*fill, color, &rgb)) {
    FillSolid(dc, outline, rgb);
  }
  const bool pen_draws = pen && pen->data && pen->data->dwDash0 != 0 && pen->data->dwDash1 != 0;
  if (pen_draws && GdiDrawsPen(*pen)) StrokeWithGdiPen(mapper, dc, outline, *pen, color);
}
