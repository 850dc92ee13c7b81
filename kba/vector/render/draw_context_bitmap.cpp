// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmaps placed into quadrilaterals: fitted inside or cropped to fill them, reduced to the
// device's resolution limit, then warped straight into a 24-bit target image, stretched with
// GDI, handed to the export sink, or replaced by a placeholder, as the quality class and the
// quadrilateral's shape allow. A linked style without pixels is read from its file with the
// pixels the output keeps, for a sink on a thread of the sink's.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "kba/image_crop.h"
#include "kba/image_scaling.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_transparency.h"
#include "kba/kim_format_ids.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/render/draw_context_impl.h"
#include "kba/vector/styles/linked_bitmap.h"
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
  // Gives the held image, which must be its own, to the caller.
  HIMAGE Take() {
    owned_ = false;
    return std::exchange(image_, 0);
  }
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

// The size a 24-bit image of w x h placed into the quad keeps under the limit (pixels per inch):
// smaller when it is finer than the limit, a side that would come out below the limit held at it,
// or at its own size when that is smaller; its own size otherwise.
SIZE LimitedSize(int w, int h, const POINT* q, uint32_t limit) {
  const float across = Length(q[0], q[1]), down = Length(q[0], q[3]);
  if (across == 0 || down == 0) return {w, h};
  const int ppi_x = static_cast<int>(w * 25400 / across + 0.5f), ppi_y = static_cast<int>(h * 25400 / down + 0.5f);
  const int l = static_cast<int>(limit);
  if (ppi_x <= l && ppi_y <= l) return {w, h};
  int new_w = w * l / ppi_x, new_h = h * l / ppi_y;
  if (new_w < l) new_w = std::min(l, w);
  if (new_h < l) new_h = std::min(l, h);
  return {new_w, new_h};
}

// A smaller 24-bit copy when the placed image is finer than the limit, else 0.
HIMAGE Reduced(HIMAGE image, const POINT* q, uint32_t limit) {
  const int w = KIMWidth(image), h = KIMHeight(image);
  const SIZE size = LimitedSize(w, h, q, limit);
  if (size.cx >= w && size.cy >= h) return 0;
  const HIMAGE smaller = KIMCreateImage(size.cx, size.cy, 24);
  if (smaller && !IPLResize(image, smaller, size.cx, size.cy, 3, 1)) {
    KIMDeleteImage(smaller);
    return 0;
  }
  return smaller;
}

// The part of a w x h image that the mode draws (inclusive): the centre cut to the quad's
// proportions when filling by cropping, else all of it.
RECT DrawnPart(uint32_t mode, const POINT* q, int w, int h) {
  return (mode & 0xF) == kFillCropped ? CropToFill(q, w, h) : RECT{0, 0, w - 1, h - 1};
}

// The image cut to the part the mode draws and reduced to the resolution limit (0 for none).
void CutAndReduce(OwnedImage& image, uint32_t mode, const POINT* q, uint32_t limit) {
  const int w = KIMWidth(image.get()), h = KIMHeight(image.get());
  RECT crop = DrawnPart(mode, q, w, h);
  const bool inside = crop.left >= 0 && crop.top >= 0 && crop.right < w && crop.bottom < h;
  if (inside && (std::abs(crop.right - crop.left) + 1 != w || std::abs(crop.bottom - crop.top) + 1 != h)) {
    image.Replace(KIMCropImage(image.get(), crop, 1));
  }
  if (limit != 0 && KIMbpp(image.get()) == 24 && !KIMIsImageTransparent(image.get())) {
    image.Replace(Reduced(image.get(), q, limit));
  }
}

// Pixels added to a wanted size, so that the drawn part's rounding at a reduced scale cannot
// leave it a pixel short.
constexpr int kWantedMargin = 2;

// The size of a whole w x h image whose drawn part `part` has at least `needed` pixels across and
// down; 0 by 0 (the whole image) when nothing is needed or the part needs all it has.
SIZE WholeImageFor(SIZE needed, const RECT& part, int w, int h) {
  if (needed.cx <= 0 || needed.cy <= 0) return {};
  const double across = std::abs(part.right - part.left) + 1, down = std::abs(part.bottom - part.top) + 1;
  const double scale = std::max(needed.cx / across, needed.cy / down);
  if (scale >= 1) return {};
  return {static_cast<LONG>(std::ceil(w * scale)) + kWantedMargin, static_cast<LONG>(std::ceil(h * scale)) + kWantedMargin};
}

// Where DrawBitmap's pixels come from: the bitmap style's own image, or, for a linked style that
// holds none, its file, read once the drawing knows how many pixels it keeps of it.
class BitmapSource {
 public:
  BitmapSource(IOrvStyleManager* styles, uint32_t id) : styles_(styles), id_(id), held_(BitmapStyleImage(styles, id)) {
    if (held_) {
      size_ = {KIMWidth(held_), KIMHeight(held_)};
      bits_ = KIMbpp(held_);
    } else if (FindLinkedBitmapFile(styles, BitmapStylePath(styles, id).c_str(), &file_)) {
      size_ = {file_.width, file_.height};
      bits_ = file_.bits_per_pixel;
    }
  }
  bool Found() const { return held_ || !file_.path.empty(); }
  HIMAGE Held() const { return held_; }
  bool LinksJpeg() const { return !held_ && file_.format_id == kKimFormatJPEG; }
  const std::wstring& Path() const { return file_.path; }
  SIZE Size() const { return size_; }
  int Bits() const { return bits_; }
  // The linked file's image with at least `wanted` pixels (0 by 0: whole), kept for the next
  // drawing; the caller owns a reference to it.
  HIMAGE Read(SIZE wanted) const { return BitmapStyleReadKept(styles_, id_, file_.path, wanted); }

 private:
  IOrvStyleManager* styles_;
  uint32_t id_;
  HIMAGE held_;
  LinkedBitmapFile file_;
  SIZE size_{};
  int bits_ = 0;
};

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
  const BitmapSource source(styles_.get(), bitmap_style);
  if (!source.Found()) return E_FAIL;
  const int w = source.Size().cx, h = source.Size().cy;
  POINT q[4] = {quad[0], quad[1], quad[2], quad[3]};
  if ((mode & 0xF) == kFit) FitInside(q, float(w), float(h));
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
  OwnedImage image(source.Held(), false);
  if (!image.get()) {
    const RECT part = DrawnPart(mode, q, w, h);
    const SIZE visible{std::abs(part.right - part.left) + 1, std::abs(part.bottom - part.top) + 1};
    const SIZE wanted = WholeImageFor(PixelsKept(q, r, box, visible, source.Bits()), part, w, h);
    // Into a sink without a target image the pixels go straight to the sink, which can read the
    // files of a page side by side.
    if (state_.sink && !state_.target && source.LinksJpeg()) return PlaceLater(source.Path(), wanted, q, mode, r, box);
    image.Replace(source.Read(wanted));
    if (!image.get()) return E_FAIL;
  }
  CutAndReduce(image, mode, q, device_[5]);
  return PlaceImage(image.get(), r, box);
}

HRESULT CDrawContext::PlaceLater(const std::wstring& path, SIZE wanted, const POINT* q, uint32_t mode, const POINT* r,
                                 const RECT& box) {
  RECT destination{};
  HRESULT answer = S_OK;
  if (!SinkDestination(r, box, &destination, &answer)) return answer;
  const std::array<POINT, 4> quad{q[0], q[1], q[2], q[3]};
  const uint32_t limit = device_[5];
  state_.sink->PlaceImageLater(
      [path, wanted, quad, mode, limit]() -> HIMAGE {
        OwnedImage image(LoadLinkedBitmapAtLeast(path, wanted));
        if (!image.get()) return 0;
        CutAndReduce(image, mode, quad.data(), limit);
        return image.Take();
      },
      destination, -1);
  return S_OK;
}

bool CDrawContext::SinkDestination(const POINT* r, const RECT& box, RECT* destination, HRESULT* answer) {
  int model = 1;
  if (color_) color_->GetSeparation(&model);
  if (model != 1) {
    *answer = E_NOTIMPL;
    return false;
  }
  const int orientation = Orientation(r, box);
  if (orientation < 0) {
    PlaceholderQuad(state_.dc, r, 2);
    *answer = S_OK;
    return false;
  }
  *destination = orientation == 0 ? box : RECT{r[0].x, r[0].y, r[2].x, r[2].y};
  return true;
}

SIZE CDrawContext::PixelsKept(const POINT* q, const POINT* r, const RECT& box, SIZE visible, int bits) const {
  SIZE kept = state_.sink ? state_.sink->ImagePixelsFor(box, bits)
                          : SIZE{static_cast<LONG>(std::ceil(Length(r[0], r[1]))),
                                 static_cast<LONG>(std::ceil(Length(r[0], r[3])))};
  if (device_[5] == 0 || bits != 24) return kept;
  const SIZE limited = LimitedSize(visible.cx, visible.cy, q, device_[5]);
  if (kept.cx <= 0 || kept.cy <= 0) return limited;
  return {std::min(kept.cx, limited.cx), std::min(kept.cy, limited.cy)};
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
    RECT destination{};
    HRESULT answer = S_OK;
    if (!SinkDestination(r, box, &destination, &answer)) return answer;
    if (!image) {
      PlaceholderQuad(state_.dc, r, 2);
      return S_OK;
    }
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
