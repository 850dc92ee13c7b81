// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/fill_mask.h"

#include <algorithm>
#include <array>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/objects/geometry.h"
#include "vexport/view/gradient_fill.h"
#include "vexport/view/primitives.h"

namespace vexport::view {

namespace {

// Renders a fill style into a new 8-bit grey image covering a given rectangle. RenderFillMask
// makes the image, gives it a grey palette and shifts the drawing origin, then PaintFill hands the
// object's rectangle to the painter for the style's type. Coordinates stay those of the object
// throughout; the device context alone maps them to image pixels.
void PaintSolid(HDC dc, const POINT* points, int32_t count, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  const HGDIOBJ previous = SelectObject(dc, brush);
  Polygon(dc, points, count);
  SelectObject(dc, previous);
  DeleteObject(brush);
}

// The rectangle goes to the painters as a closed outline of five points, the first repeated at the
// end. A type not listed paints nothing.
void PaintFill(HDC dc, const RECT& object, const CFillStyle& style) {
  const std::array<POINT, 5> outline{POINT{object.left, object.top}, POINT{object.right, object.top},
                                     POINT{object.right, object.bottom}, POINT{object.left, object.bottom},
                                     POINT{object.left, object.top}};
  GradientParams fill = GradientFromStyle(style, 1);
  const POINT* p = outline.data();
  switch (style.GetType()) {
    case CFillStyle::kSolid: return PaintSolid(dc, p, 5, fill.main);
    case CFillStyle::kLinear: return LinearFillInPoints(dc, p, 5, fill, false);
    case CFillStyle::kRadial: return RadialFillInPoints(dc, p, 5, fill, false);
    case CFillStyle::kConic: return ConicFillInPoints(dc, p, 5, fill, false);
    case CFillStyle::kCross: return CrossFillInPoints(dc, p, 5, fill, false);
    case CFillStyle::kSquare: return SquareFillInPoints(dc, p, 5, fill, false);
    case CFillStyle::kContour: {
      POINT min, max;
      objects::geoBoundingBox(&min, &max, p, 5);
      return ContourFill(dc, p, 5, RECT{min.x, min.y, max.x, max.y}, &fill, false, true);
    }
    case CFillStyle::kBitmap: return BmpFill(dc, nullptr, p, 5, style, nullptr, false);
    default: return;
  }
}

}  // namespace

// The caller owns the returned image and frees it with KIMDeleteImage; 0 means it could not be
// made.
HIMAGE RenderFillMask(const RECT& object, const RECT& image_rect, const CFillStyle& fill) {
  const HIMAGE image = KIMCreateImage(image_rect.right - image_rect.left, image_rect.bottom - image_rect.top, 8);
  if (!image) return 0;
  const HBITMAP bitmap = KIMGetBitmap(image);
  std::array<RGBQUAD, 256> greys;
  // Index and grey level are equal, so a pixel byte of 128 is the grey 128, 128, 128.
  for (int i = 0; i < 256; ++i) greys[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  if (!bitmap || kp::gdi::SetDibSectionColorTable(bitmap, 0, 256, greys.data()) != 256) {
    KIMDeleteImage(image);
    return 0;
  }
  // The palette of the header block must say the same as the section's.
  BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  std::copy(greys.begin(), greys.end(), reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header) + header->biSize));

  const HDC dc = CreateCompatibleDC(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  // Puts the image rectangle's corner at pixel 0, 0. With image_rect.left = 100, an object
  // starting at 120 begins in column 20.
  SetWindowOrgEx(dc, image_rect.left, image_rect.top, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  const HGDIOBJ previous_bitmap = SelectObject(dc, bitmap);
  // Without a pen, polygons get no outline in a colour foreign to the fill.
  const HGDIOBJ previous_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  PaintFill(dc, object, fill);
  SelectObject(dc, previous_pen);
  // The bitmap belongs to the image and outlives the context, so it is taken out before the
  // context is deleted.
  SelectObject(dc, previous_bitmap);
  DeleteDC(dc);
  return image;
}

}  // namespace vexport::view
