// SPDX-License-Identifier: GPL-3.0-or-later
// The sample of a fill in a preview rectangle, and dotted lines.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/fill_renderers.h"
#include "kba/vector/geometry/flattening.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/styles/style_records_layout.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace {

constexpr int32_t kNoFill = 0, kSolid = 1, kContour = 7, kBitmap = 8;
constexpr uint32_t kKindAt = 4, kColorAt = 12, kAngleAt = 32;
// A gradient record's fixed fields end with its band count.
constexpr uint32_t kGradientFieldsSize = 40;
constexpr COLORREF kWhite = 0xFFFFFF;

// By fill kind from 2 on.
constexpr GradientRenderer* kGradients[] = {LinearFill, RadialFill, ConicFill, CrossFill, SquareFill};

// Holds one reference of the caller's transform, or of a new one that changes nothing.
class PreviewTransform {
 public:
  explicit PreviewTransform(IOrvColorTransform* given) : transform_(given) {
    if (transform_) {
      transform_->AddRef();
    } else if (colCreateColorTransform(&transform_) != S_OK) {
      transform_ = nullptr;
    }
  }
  ~PreviewTransform() {
    if (transform_) transform_->Release();
  }
  PreviewTransform(const PreviewTransform&) = delete;
  PreviewTransform& operator=(const PreviewTransform&) = delete;
  IOrvColorTransform* get() const { return transform_; }
  COLORREF Color(const tagCOLORDATALITE& color) const {
    COLORREF out = color.value;
    if (transform_) transform_->TransformColor(&color, &out);
    return out;
  }
  // The transform's fixed colour, when one is set.
  bool FixedColor(tagCOLORDATALITE* color) const {
    int on = 0;
    return transform_ && SUCCEEDED(transform_->GetFixedColor(&on, color)) && on;
  }

 private:
  IOrvColorTransform* transform_ = nullptr;
};

void FlatRectangle(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ previous = SelectObject(hdc, brush);
  Rectangle(hdc, r.left, r.top, r.right + 1, r.bottom + 1);
  SelectObject(hdc, previous);
  DeleteObject(brush);
}

// White, crossed by the two diagonals in black.
void EmptyFillSign(HDC hdc, const RECT& r) {
  FlatRectangle(hdc, r, kWhite);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  MoveToEx(hdc, r.left, r.top, nullptr);
  LineTo(hdc, r.right, r.bottom);
  MoveToEx(hdc, r.left, r.bottom - 1, nullptr);
  LineTo(hdc, r.right, r.top - 1);
}

// The contour gradient previews as a square one at angle 0, on a copy of its record.
void ContourAsSquare(HDC hdc, tagORVFILLSTYLEDATA_RT* fill, RECT& r, IOrvColorTransform* transform, MSPPOLY& none) {
  const uint32_t size = RecordGet<uint32_t>(fill, 0);
  std::vector<uint8_t> copy(std::max(size, kGradientFieldsSize));
  std::memcpy(copy.data(), fill, size);
  const float angle = 0;
  std::memcpy(copy.data() + kAngleAt, &angle, sizeof angle);
  SquareFill(hdc, nullptr, &none, reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(copy.data()), &r, transform, 0, nullptr,
             nullptr);
}

void DrawSample(IOrvMapper* mapper, HDC hdc, RECT& r, tagORVFILLSTYLEDATA_RT* fill, int32_t kind, COLORREF color,
                uint64_t bitmap, IOrvColorTransform* transform) {
  MSPPOLY none{};
  if (kind == kNoFill) return EmptyFillSign(hdc, r);
  if (kind == kSolid) return FlatRectangle(hdc, r, color);
  if (kind > kSolid && kind < kContour)
    return kGradients[kind - 2](hdc, nullptr, &none, fill, &r, transform, 0, nullptr, nullptr);
  if (kind == kContour) return ContourAsSquare(hdc, fill, r, transform, none);
  if (kind != kBitmap) return;
  if (!bitmap) {
    const int saved = SaveDC(hdc);
    EmptyFillSign(hdc, r);
    RestoreDC(hdc, saved);
    return;
  }
  tagFillStylePack pack{fill, static_cast<HIMAGE>(bitmap)};
  BmpFill(mapper, hdc, nullptr, &none, &pack, &r, transform, 0, nullptr);
}

// Every step-th position from the smaller end moved on by its remainder to the larger end.
template <typename Dot>
void DottedRun(int a, int b, int step, Dot dot) {
  if (step < 1) return;
  const int64_t first = std::min(a, b);
  for (int64_t at = first + first % step; at <= std::max(a, b); at += step) dot(static_cast<int>(at));
}

// The colour of a dot mixed with the pixel under it by the DC's mix mode, whose code less one
// is the truth table of pen bit and pixel bit, so that dots drawn twice in R2_NOTXORPEN (guide
// lines) leave the pixels as they were.
void MixedDot(HDC hdc, int x, int y, uint32_t colour) {
  const int mode = GetROP2(hdc);
  if (mode == R2_COPYPEN || mode < R2_BLACK || mode > R2_WHITE) {
    SetPixelV(hdc, x, y, colour);
    return;
  }
  const uint32_t table = static_cast<uint32_t>(mode - 1), pen = colour, pixel = GetPixel(hdc, x, y);
  if (pixel == CLR_INVALID) return;
  const uint32_t mixed = (table & 1 ? ~pen & ~pixel : 0) | (table & 2 ? ~pen & pixel : 0) |
                         (table & 4 ? pen & ~pixel : 0) | (table & 8 ? pen & pixel : 0);
  SetPixelV(hdc, x, y, mixed & 0xFFFFFF);
}

}  // namespace

extern "C" {

KBA_API void DrawFillPreview(IOrvMapper* mapper, HDC hdc, RECT rectangle, tagORVFILLSTYLEDATA_RT* fill,
                             uint64_t bitmap, IOrvColorTransform* transform) {
  if (!hdc || !fill) return;
  RECT r{rectangle.left, rectangle.top, rectangle.right + 1, rectangle.bottom + 1};
  const PreviewTransform colors(transform);
  int32_t kind = RecordGet<int32_t>(fill, kKindAt);
  COLORREF color = 0;
  if (kind == kSolid) color = colors.Color(RecordGet<tagCOLORDATALITE>(fill, kColorAt));
  tagCOLORDATALITE fixed{};
  if (kind != kNoFill && colors.FixedColor(&fixed)) {
    color = colors.Color(fixed);
    kind = kSolid;
  }
  const int saved = SaveDC(hdc);
  HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  ExtSelectClipRgn(hdc, clip, RGN_AND);
  DeleteObject(clip);
  SelectObject(hdc, GetStockObject(NULL_PEN));
  DrawSample(mapper, hdc, r, fill, kind, color, bitmap, colors.get());
  RestoreDC(hdc, saved);
}

KBA_API void HorizontalDottedLine(HDC hdc, int x1, int x2, int y, int step, uint32_t colour) {
  DottedRun(x1, x2, step, [&](int x) { MixedDot(hdc, x, y, colour); });
}

KBA_API void VerticalDottedLine(HDC hdc, int y1, int y2, int x, int step, uint32_t colour) {
  DottedRun(y1, y2, step, [&](int y) { MixedDot(hdc, x, y, colour); });
}

}  // extern "C"
