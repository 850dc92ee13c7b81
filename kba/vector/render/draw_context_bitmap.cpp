// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmaps placed into quadrilaterals: fitted inside or cropped to fill them, reduced to the
// device's resolution limit, then warped straight into a 24-bit target image, stretched with
// GDI, handed to the export sink, or replaced by a placeholder, as the quality class and the
// quadrilateral's shape allow.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kba/image_crop.h"
#include "kba/image_scaling.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_transparency.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/render/draw_context_impl.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace {

constexpr COLORREF kOutlineBlue = RGB(0, 0, 255);
constexpr COLORREF kHatchGrey = RGB(200, 200, 200);
constexpr uint32_t kFit = 1;
constexpr uint32_t kFillCropped = 2;

// An image handle given back when the holder goes, unless it is the style's own.
class OwnedImage {
 public:
  explicit OwnedImage(HIMAGE image, bool owned = true) : image_(image), owned_(owned) {}
  ~OwnedImage() { Clear(); }
  OwnedImage(const OwnedImage&) = delete;
  OwnedImage& operator=(const OwnedImage&) = delete;
  HIMAGE get() const { return image_; }
  // Takes a new image in place of the held one; 0 keeps the held one.
  void Replace(HIMAGE image) {
    if (!image) return;
    Clear();
    image_ = image;
    owned_ = true;
  }

 private:
  void Clear() {
    if (owned_ && image_) KIMDeleteImage(image_);
  }
  HIMAGE image_;
  bool owned_;
};

float Length(POINT a, POINT b) { return std::hypot(float(b.x - a.x), float(b.y - a.y)); }

// The point at distance d from a towards b, over |ab| rounded to an integer.
POINT OnEdge(POINT a, POINT b, float d) {
  const float l = std::round(Length(a, b));
  if (l == 0) return a;
  return POINT{static_cast<LONG>(a.x + (b.x - a.x) * d / l), static_cast<LONG>(a.y + (b.y - a.y) * d / l)};
}

// Keeps the image's proportions inside the quad, centred.
void FitInside(POINT* q, float w, float h) {
  const float top = Length(q[0], q[1]), bottom = Length(q[3], q[2]), left = Length(q[0], q[3]),
              right = Length(q[1], q[2]), a = w / h;
  const POINT q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
  if ((left / h > top / w && right / h > top / w) || (left / h > bottom / w && right / h > bottom / w)) {
    float hl, hr;
    if (bottom / w > top / w) {
      hl = top / a;
      hr = hl * right / left;
    } else {
      hr = bottom / a;
      hl = hr * left / right;
    }
    q[0] = OnEdge(q0, q3, (left - hl) / 2), q[3] = OnEdge(q0, q3, (left - hl) / 2 + hl);
    q[1] = OnEdge(q1, q2, (right - hr) / 2), q[2] = OnEdge(q1, q2, (right - hr) / 2 + hr);
    return;
  }
  float wt, wb;
  if (right / h > left / h) {
    wt = a * left;
    wb = wt * bottom / top;
  } else {
    wb = a * right;
    wt = wb * top / bottom;
  }
  q[0] = OnEdge(q0, q1, (top - wt) / 2), q[1] = OnEdge(q0, q1, (top - wt) / 2 + wt);
  q[3] = OnEdge(q3, q2, (bottom - wb) / 2), q[2] = OnEdge(q3, q2, (bottom - wb) / 2 + wb);
}

// The central part of the image whose proportions are the quad's (inclusive rectangle).
RECT CropToFill(const POINT* q, int width, int height) {
  const float w = float(width), h = float(height), a = w / h;
  const float top = Length(q[0], q[1]), bottom = Length(q[3], q[2]), left = Length(q[0], q[3]),
              right = Length(q[1], q[2]);
  if ((top / w > left / h && top / w > right / h) || (bottom / w > left / h && bottom / w > right / h)) {
    const int y = static_cast<int>((top / w > bottom / w ? left / (top / a) : right / (bottom / a)) * h + 0.5f);
    const int t = (height - y) / 2;
    return RECT{0, t, width - 1, t + y};
  }
  const int x = static_cast<int>((left / h > right / h ? top / (a * left) : bottom / (a * right)) * w + 0.5f);
  const int l = (width - x) / 2;
  return RECT{l, 0, l + x, height - 1};
}

// A smaller 24-bit copy when the placed image is finer than the limit (pixels per inch); a side
// that would come out below the limit is held at it, or at its own size when that is smaller.
HIMAGE Reduced(HIMAGE image, const POINT* q, uint32_t limit) {
  const int w = KIMWidth(image), h = KIMHeight(image);
  const float across = Length(q[0], q[1]), down = Length(q[0], q[3]);
  if (across == 0 || down == 0) return 0;
  const int ppi_x = static_cast<int>(w * 25400 / across + 0.5f), ppi_y = static_cast<int>(h * 25400 / down + 0.5f);
  const int l = static_cast<int>(limit);
  if (ppi_x <= l && ppi_y <= l) return 0;
  int new_w = w * l / ppi_x, new_h = h * l / ppi_y;
  if (new_w < l) new_w = std::min(l, w);
  if (new_h < l) new_h = std::min(l, h);
  if (new_w >= w && new_h >= h) return 0;
  const HIMAGE smaller = KIMCreateImage(new_w, new_h, 24);
  if (smaller && !IPLResize(image, smaller, new_w, new_h, 3, 1)) {
    KIMDeleteImage(smaller);
    return 0;
  }
  return smaller;
}

void SelectAndPolygon(HDC dc, HGDIOBJ pen, HGDIOBJ brush, const POINT* r) {
  const HGDIOBJ old_pen = SelectObject(dc, pen);
  const HGDIOBJ old_brush = SelectObject(dc, brush);
  Polygon(dc, r, 4);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

void OutlineQuad(HDC dc, const POINT* r) {
  const HPEN pen = CreatePen(PS_SOLID, 0, kOutlineBlue);
  SelectAndPolygon(dc, pen, GetStockObject(NULL_BRUSH), r);
  DeleteObject(pen);
}

// Hollow in black below class 2, cross-hatched in grey at class 2 and above.
void PlaceholderQuad(HDC dc, const POINT* r, uint32_t quality) {
  const HBRUSH hatch = quality >= 2 ? CreateHatchBrush(HS_DIAGCROSS, kHatchGrey) : nullptr;
  SelectAndPolygon(dc, GetStockObject(BLACK_PEN), hatch ? hatch : GetStockObject(NULL_BRUSH), r);
  if (hatch) DeleteObject(hatch);
}

bool SamePoint(POINT a, LONG x, LONG y) { return a.x == x && a.y == y; }

// How the mapped quad lies against its bounding box: 0 upright, 1 to 3 mirrored (across,
// upside down, both), -1 anything else.
int Orientation(const POINT* r, const RECT& b) {
  const LONG xs[4][4] = {{b.left, b.right, b.right, b.left},
                         {b.left, b.right, b.right, b.left},
                         {b.right, b.left, b.left, b.right},
                         {b.right, b.left, b.left, b.right}};
  const LONG ys[4][4] = {{b.top, b.top, b.bottom, b.bottom},
                         {b.bottom, b.bottom, b.top, b.top},
                         {b.top, b.top, b.bottom, b.bottom},
                         {b.bottom, b.bottom, b.top, b.top}};
  for (int o = 0; o < 4; ++o) {
    bool all = true;
    for (int i = 0; i < 4; ++i) all = all && SamePoint(r[i], xs[o][i], ys[o][i]);
    if (all) return o;
  }
  return -1;
}

// A 1-bit mask over the box (inside the target), white where the output's clip region lets
// drawing through; 0 without a clip region.
HIMAGE WarpClipMask(HDC output, const RECT& box) {
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  HIMAGE mask = 0;
  if (GetClipRgn(output, region) == 1) {
    mask = KIMCreateImage(box.right - box.left + 1, box.bottom - box.top + 1, 1);
    const HDC memory = mask ? CreateCompatibleDC(nullptr) : nullptr;
    if (memory) {
      const HGDIOBJ old = SelectObject(memory, KIMGetBitmap(mask));
      OffsetRgn(region, -box.left, -box.top);
      FillRgn(memory, region, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SelectObject(memory, old);
      DeleteDC(memory);
    }
  }
  DeleteObject(region);
  return mask;
}

// A 1-bit image of the 8-bit one's size, set where its pixels are not 0.
HIMAGE OneBitMask(HIMAGE grey) {
  const int w = KIMWidth(grey), h = KIMHeight(grey);
  const HIMAGE mask = KIMCreateImage(w, h, 1);
  if (!mask) return 0;
  for (int y = 0; y < h; ++y) {
    const BYTE* from = KIMGetBits(grey) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(grey);
    BYTE* to = KIMGetBits(mask) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(mask);
    for (int x = 0; x < w; ++x) {
      if (from[x]) to[x / 8] = static_cast<BYTE>(to[x / 8] | (0x80 >> (x % 8)));
    }
  }
  return mask;
}

// The fixed colour warped into the target over the quad: a small image of the colour for 24- and
// 8-bit targets; for a 1-bit target the image's area is warped into a mask first, through which
// the target is set (a colour other than black) or cleared. False when the depth is none of
// these or the warp refuses.
bool WarpFixedColor(HIMAGE target, HIMAGE mask, const POINT* r, int interpolation, COLORREF rgb, int w, int h) {
  const int depth = KIMbpp(target);
  if (depth == 24 || depth == 8) {
    OwnedImage patch(KIMCreateImage(4, 4, depth));
    if (!patch.get()) return false;
    if (depth == 24) KIMFillImageByRGBColor(patch.get(), rgb);
    if (depth == 8) KIMFillImageByIndexColor(patch.get(), rgb & 0xFF);
    return IPLWarpPerspectiveQ(patch.get(), target, mask, r, interpolation) != 0;
  }
  if (depth != 1) return false;
  // The warp takes no 1-bit images: the shape is warped as 8 bits, which the fill takes as a mask.
  OwnedImage area(KIMCreateImage(w, h, 8));
  OwnedImage shape(KIMCreateImage(KIMWidth(target), KIMHeight(target), 8));
  if (!area.get() || !shape.get()) return false;
  KIMFillImageByIndexColor(area.get(), 255);
  if (!IPLWarpPerspectiveQ(area.get(), shape.get(), mask, r, interpolation)) return false;
  OwnedImage bits(OneBitMask(shape.get()));
  return bits.get() && KIMImageFillByColor(target, bits.get(), rgb != 0 ? 0x10101 : 0) != 0;
}

}  // namespace

HRESULT CDrawContext::DrawBitmap(const POINT* quad, uint32_t bitmap_style, uint32_t mode) {
  if (!quad || bitmap_style == kNoStyle) return E_INVALIDARG;
  OwnedImage image(BitmapStyleImage(styles_.get(), bitmap_style), false);
  if (!image.get()) return E_FAIL;
  const int w = KIMWidth(image.get()), h = KIMHeight(image.get());
  POINT q[4] = {quad[0], quad[1], quad[2], quad[3]};
  RECT crop{0, 0, w - 1, h - 1};
  if ((mode & 0xF) == kFit) FitInside(q, float(w), float(h));
  if ((mode & 0xF) == kFillCropped) crop = CropToFill(q, w, h);
  POINT r[4];
  mapper_->TransformPoints(q, r, 4, nullptr, nullptr, 0);
  RECT box{r[0].x, r[0].y, r[0].x, r[0].y};
  for (const POINT& p : r) {
    box = RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  }
  if ((state_.flags & kDrawModeMask) == kDrawOutline) {
    OutlineQuad(state_.dc, r);
    return S_OK;
  }
  if (Quality() <= 2) {
    PlaceholderQuad(state_.dc, r, Quality());
    return S_OK;
  }
  const bool inside = crop.left >= 0 && crop.top >= 0 && crop.right < w && crop.bottom < h;
  if (inside && (std::abs(crop.right - crop.left) + 1 != w || std::abs(crop.bottom - crop.top) + 1 != h)) {
    image.Replace(KIMCropImage(image.get(), crop, 1));
  }
  if (device_[5] != 0 && KIMbpp(image.get()) == 24 && !KIMIsImageTransparent(image.get())) {
    image.Replace(Reduced(image.get(), q, device_[5]));
  }
  return PlaceImage(image.get(), r, box);
}

HRESULT CDrawContext::PlaceImage(HIMAGE image, const POINT* r, const RECT& box) {
  int fixed = 0;
  tagCOLORDATALITE fixed_color{};
  COLORREF rgb = 0;
  if (color_) color_->GetFixedColor(&fixed, &fixed_color);
  if (fixed && FAILED(color_->TransformColor(&fixed_color, &rgb))) fixed = 0;
  const int interpolation = Quality() >= 6 ? 2 : 0;
  if (fixed) {
    if (!state_.target || Quality() < 5) return GdiFallback(image, r, box);
    OwnedImage mask(WarpMaskOver(box));
    if (WarpFixedColor(state_.target, mask.get(), r, interpolation, rgb, KIMWidth(image), KIMHeight(image))) return S_OK;
    return GdiFallback(image, r, box);
  }
  const bool warp = (state_.flags & kTargetIs24Bit) && Quality() >= 5;
  if (!warp) return GdiFallback(image, r, box);
  OwnedImage source(image, false);
  if (color_ && color_->IsActive() == 1) {
    OwnedImage wide(KIMbpp(image) == 24 ? image : KIMColorConvert(image, 24, 0, 0, 0, nullptr, nullptr),
                    KIMbpp(image) != 24);
    const HIMAGE transformed = KIMCreateImage(KIMWidth(image), KIMHeight(image), 24);
    if (!wide.get() || !transformed || FAILED(color_->TransformImage(wide.get(), transformed))) {
      if (transformed) KIMDeleteImage(transformed);
      return E_OUTOFMEMORY;
    }
    if (const HIMAGE mask = KIMGetImageTransparentImageEx(image)) {
      KIMSetImageTransparentEx(transformed, KIMCreateImageFrom(mask, 0));
    }
    source.Replace(transformed);
  } else if (KIMbpp(image) != 24) {
    source.Replace(KIMColorConvert(image, 24, 0, 0, 0, nullptr, nullptr));
    if (KIMbpp(source.get()) != 24) return E_OUTOFMEMORY;
  }
  OwnedImage mask(WarpMaskOver(box));
  if (!IPLWarpPerspectiveQ(source.get(), state_.target, mask.get(), r, interpolation)) {
    return GdiFallback(image, r, box);
  }
  return S_OK;
}

HIMAGE CDrawContext::WarpMaskOver(const RECT& box) const {
  const RECT target{0, 0, KIMWidth(state_.target) - 1, KIMHeight(state_.target) - 1};
  const RECT clipped{std::max(box.left, target.left), std::max(box.top, target.top), std::min(box.right, target.right),
                     std::min(box.bottom, target.bottom)};
  return clipped.left <= clipped.right && clipped.top <= clipped.bottom ? WarpClipMask(state_.dc, clipped) : 0;
}

HRESULT CDrawContext::GdiFallback(HIMAGE image, const POINT* r, const RECT& box) {
  int model = 1;
  if (color_) color_->GetSeparation(&model);
  const int orientation = Orientation(r, box);
  if (state_.sink) {
    if (model != 1) return E_NOTIMPL;
    if (!image || orientation < 0) {
      PlaceholderQuad(state_.dc, r, 2);
      return S_OK;
    }
    const RECT destination =
        orientation == 0 ? box : RECT{r[0].x, r[0].y, r[2].x, r[2].y};
    if (!KIMIsImageTransparent(image)) state_.sink->PlaceImage(image, destination, -1);
    return S_OK;
  }
  if (orientation < 0) {
    PlaceholderQuad(state_.dc, r, 2);
    return S_OK;
  }
  const int old_mode = SetStretchBltMode(state_.dc, WHITEONBLACK);
  RECT destination = box;
  if (orientation == 0) {
    if (model == 1) {
      KIMStretchBlt(state_.dc, &destination, image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    } else {
      KIMStretchBltSeparate(state_.dc, &destination, image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, model, 0);
    }
  } else {
    OwnedImage drawn(image, false);
    if (model != 1 && color_ && color_->IsActive() == 1 && KIMbpp(image) == 24) {
      const HIMAGE plate = KIMCreateImage(KIMWidth(image), KIMHeight(image), 24);
      if (plate && SUCCEEDED(color_->TransformImage(image, plate))) drawn.Replace(plate);
      else if (plate) KIMDeleteImage(plate);
    }
    const int width = box.right - box.left, height = box.bottom - box.top;
    const bool right_first = r[0].x == box.right, bottom_first = r[0].y == box.bottom;
    StretchDIBits(state_.dc, r[0].x, r[0].y, right_first ? -width : width, bottom_first ? -height : height, 0, 0,
                  KIMWidth(drawn.get()), KIMHeight(drawn.get()), KIMGetBits(drawn.get()),
                  reinterpret_cast<const BITMAPINFO*>(KIMGetBitmapInfoHeader(drawn.get())), DIB_RGB_COLORS, SRCCOPY);
  }
  SetStretchBltMode(state_.dc, old_mode);
  return S_OK;
}
