// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmaps placed into quadrilaterals: in outline mode their blue outline, at low quality classes
// a placeholder (hollow below class 2, grey cross-hatched at 2). Drawing the image itself (fitted
// or cropped, warped into the target or stretched) is not built yet and answers E_NOTIMPL.
#include "kba/vector/render/draw_context_impl.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

constexpr COLORREF kOutlineBlue = RGB(0, 0, 255);
constexpr COLORREF kHatchGrey = RGB(200, 200, 200);

void OutlineQuad(HDC dc, const POINT* r) {
  const HPEN pen = CreatePen(PS_SOLID, 0, kOutlineBlue);
  const HGDIOBJ old_pen = SelectObject(dc, pen);
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Polygon(dc, r, 4);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// Hollow in black below class 2, cross-hatched in grey at class 2.
void PlaceholderQuad(HDC dc, const POINT* r, uint32_t quality) {
  const HBRUSH hatch = quality == 2 ? CreateHatchBrush(HS_DIAGCROSS, kHatchGrey) : nullptr;
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  const HGDIOBJ old_brush = SelectObject(dc, hatch ? hatch : GetStockObject(NULL_BRUSH));
  Polygon(dc, r, 4);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  if (hatch) DeleteObject(hatch);
}

}  // namespace

HRESULT CDrawContext::DrawBitmap(const POINT* quad, uint32_t bitmap_style, uint32_t /*mode*/) {
  if (!quad || bitmap_style == kNoStyle) return E_INVALIDARG;
  if (!BitmapStyleImage(styles_.get(), bitmap_style)) return E_FAIL;
  POINT r[4];
  mapper_->TransformPoints(quad, r, 4, nullptr, nullptr, 0);
  if ((state_.flags & kDrawModeMask) == kDrawOutline) {
    OutlineQuad(state_.dc, r);
    return S_OK;
  }
  if (Quality() <= 2) {
    PlaceholderQuad(state_.dc, r, Quality());
    return S_OK;
  }
  return E_NOTIMPL;
}
