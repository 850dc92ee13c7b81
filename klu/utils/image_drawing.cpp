// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/image_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim_blur.h"
#include "kba/kim_channel_mixer.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_tone_filters.h"
#include "kba/kim_transparency.h"
#include "kba/transparent_blits.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/cursor.h"
#include "platform/ui/image_list.h"

namespace {

bool Fits(HIMAGE color, HIMAGE alpha) {
  return color && alpha && KIMbpp(color) == 24 && KIMbpp(alpha) == 8 && KIMWidth(color) == KIMWidth(alpha) &&
         KIMHeight(color) == KIMHeight(alpha);
}

// A w x h top-down 32-bit DIB section whose pixel (x, y) is pixel(x, y) of the images.
template <typename Pixel>
HBITMAP Bitmap32(int w, int h, Pixel&& pixel) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* memory = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* out = static_cast<uint8_t*>(memory);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixel(x, y, out + (static_cast<size_t>(y) * w + x) * 4);
  }
  return bitmap;
}

// A w x h top-down 32-bit DIB section, all black: a new section's pixels are zeroed.
HBITMAP BlackBitmap32(int w, int h) { return Bitmap32(w, h, [](int, int, uint8_t*) {}); }

// The pixels of a bottom-up image, looked up once for all the pixels read from it.
class ImagePixels {
 public:
  ImagePixels(HIMAGE image, int bytes_per_pixel)
      : bits_(KIMGetBits(image)), scan_(KIMGetScanBytes(image)), height_(KIMHeight(image)), step_(bytes_per_pixel) {}
  // The bytes of pixel (x, y) counted from the top row.
  const BYTE* At(int x, int y) const {
    return bits_ + static_cast<ptrdiff_t>(height_ - 1 - y) * scan_ + static_cast<ptrdiff_t>(x) * step_;
  }

 private:
  const BYTE* bits_;
  ptrdiff_t scan_;
  int height_;
  int step_;
};

// The area (x0, y0, w, h) of the images as a premultiplied 32-bit bitmap.
HBITMAP PremultipliedArea(HIMAGE color, HIMAGE alpha, int x0, int y0, int w, int h) {
  const ImagePixels colors(color, 3), alphas(alpha, 1);
  return Bitmap32(w, h, [&](int x, int y, uint8_t* out) {
    const BYTE* c = colors.At(x0 + x, y0 + y);
    const unsigned a = *alphas.At(x0 + x, y0 + y);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(c[i] * a / 255);
    out[3] = static_cast<uint8_t>(a);
  });
}

// The compositing mode of the helpers: the source over the destination in proportion to the
// source's alpha (the destination has no alpha of its own here).
constexpr int kComposite = 5;

// The rectangle of a w x h area whose top-left corner is (x0, y0).
RECT AreaAt(int x0, int y0, int w, int h) { return RECT{x0, y0, x0 + w - 1, y0 + h - 1}; }

// Composites the area of the colour image through its alpha image over the device's pixels at
// (x, y): the pixels under it are copied into a 24-bit image, the area is composited over the
// copy and the copy is drawn back.
void CompositeOverDevice(HDC hdc, int x, int y, HIMAGE color, HIMAGE alpha, const RECT& area) {
  const int w = area.right - area.left + 1, h = area.bottom - area.top + 1;
  const KimImageRef copy(KIMCreateImage(w, h, 24));
  if (!copy.Get()) return;
  {
    const kp::gdi::BitmapDC into(KIMGetBitmap(copy.Get()));
    if (!into.Get()) return;
    BitBlt(into.Get(), 0, 0, w, h, hdc, x, y, SRCCOPY);
  }
  if (IPLTransparentBlt2(color, copy.Get(), alpha, 0, 0, AreaAt(0, 0, w, h), area, kComposite)) {
    DrawImage(hdc, x, y, copy.Get());
  }
}

HBITMAP StraightCell(HIMAGE color, HIMAGE alpha, int x0, int w, int h) {
  const ImagePixels colors(color, 3), alphas(alpha, 1);
  return Bitmap32(w, h, [&](int x, int y, uint8_t* out) {
    const BYTE* c = colors.At(x0 + x, y);
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    out[3] = *alphas.At(x0 + x, y);
  });
}

}  // namespace

void DrawImage(HDC hdc, int x, int y, HIMAGE image) {
  if (!hdc || !image) return;
  RECT area{x, y, x + KIMWidth(image), y + KIMHeight(image)};
  RECT clip = area;
  KIMStretchBlt(hdc, &area, image, &clip, 2, SRCCOPY, 0);
}

HBITMAP MergeAlphaChannel(HIMAGE color, HIMAGE alpha) {
  if (!Fits(color, alpha)) return nullptr;
  return PremultipliedArea(color, alpha, 0, 0, KIMWidth(color), KIMHeight(color));
}

void BlendImageOntoDC(HDC hdc, int x, int y, HIMAGE color, HIMAGE alpha) {
  if (hdc && Fits(color, alpha)) CompositeOverDevice(hdc, x, y, color, alpha, AreaAt(0, 0, KIMWidth(color), KIMHeight(color)));
}

void DrawStateStripImage(HDC hdc, int x, int y, HIMAGE strip, HIMAGE target, int state) {
  if (!hdc || !strip || state < 0 || state > 2) return;
  const int width = KIMWidth(strip), third = KIMHeight(strip) / 3;
  const HIMAGE alpha = KIMGetImageTransparentImageEx(strip);
  if (Fits(strip, alpha)) {
    const RECT cell = AreaAt(0, state * third, width, third);
    if (!target) return CompositeOverDevice(hdc, x, y, strip, alpha, cell);
    IPLTransparentBlt2(strip, target, alpha, 0, 0, AreaAt(x, y, width, third), cell, kComposite);
    return;
  }
  const kp::gdi::BitmapDC cells(KIMGetBitmap(strip));
  if (cells.Get()) BitBlt(hdc, x, y, width, third, cells.Get(), 0, state * third, SRCCOPY);
}

HBITMAP CreateStripCellBitmap(HIMAGE color, HIMAGE alpha, int n, int w, int h) {
  if (!Fits(color, alpha) || n < 0 || (n + 1) * w > KIMWidth(color) || h > KIMHeight(color)) return nullptr;
  return StraightCell(color, alpha, n * w, w, h);
}

HBITMAP CombineColorAndAlpha(HIMAGE color, HIMAGE alpha) {
  if (!Fits(color, alpha)) return nullptr;
  return StraightCell(color, alpha, 0, KIMWidth(color), KIMHeight(color));
}

void OffsetImageAlpha(HIMAGE image, int amount) {
  const HIMAGE alpha = KIMGetImageTransparentImageEx(image);
  if (!alpha || KIMbpp(alpha) != 8) return;
  for (int y = 0; y < KIMHeight(alpha); ++y) {
    BYTE* row = KIMGetBits(alpha) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(alpha);
    for (int x = 0; x < KIMWidth(alpha); ++x) {
      if (row[x] != 0) row[x] = static_cast<BYTE>(std::clamp(row[x] + amount, 0, 255));
    }
  }
}

HIMAGE CreateDimmedImage(HIMAGE image, int amount) { return CreateGrayedImage(image, amount); }

HIMAGE CreateGrayedImage(HIMAGE image, int amount) {
  if (!image || KIMbpp(image) != 24) return 0;
  const HIMAGE copy = KimImageDuplicate(image);
  if (!copy) return 0;
  if (!KIMRGB2GrayScaleRGB(copy, copy)) {
    KIMDeleteImage(copy);
    return 0;
  }
  OffsetImageAlpha(copy, amount);
  return copy;
}

// Saturation mixes each channel with the mean of the other two: 0 gives grey, 100 changes
// nothing, grey pixels never change. Contrast in per cent of the brightness-contrast filter's
// range (100 is its 127) then steepens or flattens the tones around the middle.
void AdjustImageSaturationContrast(HIMAGE image, int saturation, int contrast) {
  if (!image) return;
  const RECT whole{0, 0, static_cast<LONG>(KIMWidth(image)) - 1, static_cast<LONG>(KIMHeight(image)) - 1};
  if (saturation != 100) {
    const float e = (saturation - 100) / 150.0f;
    const double f = 1.0f + e, g = -0.5f * e;
    KimMixImageChannels(image, image, f, g, g, 0, g, f, g, 0, g, g, f, 0, whole, nullptr, nullptr);
  }
  if (contrast != 0) {
    const int amount = static_cast<int>(std::lround(contrast / 100.0 * 127));
    BrightnessContrast(image, image, whole, 0, amount, nullptr, nullptr);
  }
}

void DrawStripImageTransparent(HDC hdc, HIMAGE strip, int n, int x, int y, int cellWidth, int cellHeight) {
  if (!hdc || !strip) return;
  const HIMAGE alpha = KIMGetImageTransparentImageEx(strip);
  if (!Fits(strip, alpha) || n < 0 || (n + 1) * cellWidth > KIMWidth(strip) || cellHeight > KIMHeight(strip)) return;
  CompositeOverDevice(hdc, x, y, strip, alpha, AreaAt(n * cellWidth, 0, cellWidth, cellHeight));
}

namespace {

// The box of the 24-bit grey picture's lit pixels grown by `margin` and cut to the picture, in
// picture coordinates (y downwards, rows lie bottom-up); empty when none is lit.
RECT InkArea(HIMAGE picture, int margin) {
  const int w = KIMWidth(picture), h = KIMHeight(picture);
  RECT ink{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    const BYTE* row = KIMGetBits(picture) + static_cast<ptrdiff_t>(h - 1 - y) * KIMGetScanBytes(picture);
    int first = 0, last = w;
    while (first < w && row[first * 3 + 1] == 0) ++first;
    if (first == w) continue;
    while (row[(last - 1) * 3 + 1] == 0) --last;
    ink = RECT{std::min<LONG>(ink.left, first), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, last),
               std::max<LONG>(ink.bottom, y + 1)};
  }
  if (ink.right <= ink.left) return RECT{};
  return RECT{std::max<LONG>(ink.left - margin, 0), std::max<LONG>(ink.top - margin, 0),
              std::min<LONG>(ink.right + margin, w), std::min<LONG>(ink.bottom + margin, h)};
}

// The text drawn in white less the halo's transparency on black, in the box with the margin m
// around the text's rectangle, as an 8-bit grey image: the halo's shape before its blur. Only
// the part `area` of the box is kept: the text's lit pixels and, around them, the margin that
// the blur's windows span, beyond which the blur of the black box stays 0 and blends to
// nothing; a caption's box is many times its text. False when it could not be made; true with
// no image and `area` empty when nothing is lit.
bool HaloShape(const wchar_t* text, HFONT font, UINT format, int haloTransparency, int m, int w, int h,
               KimImageRef* shape, RECT* area) {
  *area = RECT{};
  const KimImageRef mask(KIMCreateImage(w, h, 24));
  if (!mask.Get()) return false;
  {
    const kp::gdi::BitmapDC dc(KIMGetBitmap(mask.Get()));
    if (!dc.Get()) return false;
    RECT whole{0, 0, w, h};
    FillSolidRectInclusive(dc.Get(), whole, RGB(0, 0, 0));
    const COLORREF shade = OffsetColor(RGB(255, 255, 255), -static_cast<int>(haloTransparency * 2.55 + 0.5));
    DrawTextInColour(dc.Get(), text, RECT{m, m, w - m, h - m}, font, format, shade);
  }
  // Two passes of the box: each spreads the shape m further, and one more covers a fraction's
  // end taps; at least two, as a blur needs three samples each way.
  const RECT ink = InkArea(mask.Get(), std::max(2 * m + 1, 2));
  if (IsRectEmpty(&ink)) return true;
  const HIMAGE grey = KIMCreateImage(ink.right - ink.left, ink.bottom - ink.top, 8);
  if (!grey) return false;
  KimInitAlphaPalette(grey);
  for (int y = ink.top; y < ink.bottom; ++y) {
    const BYTE* in = KIMGetBits(mask.Get()) + static_cast<ptrdiff_t>(h - 1 - y) * KIMGetScanBytes(mask.Get());
    BYTE* out = KIMGetBits(grey) + static_cast<ptrdiff_t>(ink.bottom - 1 - y) * KIMGetScanBytes(grey);
    for (int x = ink.left; x < ink.right; ++x) out[x - ink.left] = in[x * 3 + 1];  // every channel alike
  }
  shape->Reset(grey);
  *area = ink;
  return true;
}

// What a halo is made of: the text, the font's description (a handle may come back for another
// font), the format, the box, the transparency, the blur's radius and the halo colour.
struct HaloKey {
  std::wstring text;
  LOGFONTW font{};
  UINT format = 0;
  int w = 0, h = 0, transparency = 0;
  double radius = 0;
  COLORREF colour = 0;

  bool operator==(const HaloKey& other) const {
    return text == other.text && std::memcmp(&font, &other.font, sizeof font) == 0 && format == other.format &&
           w == other.w && h == other.h && transparency == other.transparency && radius == other.radius &&
           colour == other.colour;
  }
};

// A halo ready to be blended: the halo colour premultiplied by the blurred shape, over the part
// of the text's box that the blur reaches (`area`, in the box's coordinates; empty without ink).
// A bitmap is selected into one DC at a time, so windows of several threads blend a shared
// halo in turn.
class HaloBitmap {
 public:
  HaloBitmap(HBITMAP bitmap, const RECT& area) : bitmap_(bitmap), area_(area) {}
  ~HaloBitmap() {
    if (bitmap_) DeleteObject(bitmap_);
  }
  HaloBitmap(const HaloBitmap&) = delete;
  HaloBitmap& operator=(const HaloBitmap&) = delete;
  // Blends the halo onto the device, the text's box starting at (x, y).
  void BlendOnto(HDC hdc, int x, int y) const {
    if (!bitmap_) return;
    const std::lock_guard<std::mutex> guard(lock_);
    AlphaBlendBitmap(hdc, x + area_.left, y + area_.top, area_.right - area_.left, area_.bottom - area_.top, bitmap_,
                     0, 0, 255);
  }

 private:
  HBITMAP bitmap_;
  RECT area_;
  mutable std::mutex lock_;
};

using Halo = std::shared_ptr<const HaloBitmap>;

// The text's shape blurred by the radius, in the halo colour through the blur as its alpha; a
// halo without a bitmap when the text lights no pixel.
Halo MakeHalo(const HaloKey& key, HFONT font) {
  const int m = static_cast<int>(std::ceil(key.radius));
  KimImageRef shape;
  RECT area{};
  if (!HaloShape(key.text.c_str(), font, key.format, key.transparency, m, key.w, key.h, &shape, &area)) return nullptr;
  if (!shape.Get()) return std::make_shared<const HaloBitmap>(nullptr, area);
  const int w = area.right - area.left, h = area.bottom - area.top;
  const KimImageRef alpha(KIMCreateImage(w, h, 8));
  const KimImageRef colour(KIMCreateImage(w, h, 24));
  if (!alpha.Get() || !colour.Get() || !KIMFillImageByRGBColor(colour.Get(), key.colour)) return nullptr;
  KimInitAlphaPalette(alpha.Get());
  if (!KimAIPxBlur(shape.Get(), 0, alpha.Get(), 0, key.radius, 0, 0, 0, 0, nullptr, nullptr)) return nullptr;
  const HBITMAP merged = MergeAlphaChannel(colour.Get(), alpha.Get());
  return merged ? std::make_shared<const HaloBitmap>(merged, area) : nullptr;
}

// The halos drawn lately, the latest first: captions and headers are painted again and again
// with the same text, and the halo's shape and blur cost more than the rest of the drawing.
// They are kept for the life of the process.
Halo KeptHalo(const HaloKey& key, HFONT font) {
  constexpr size_t kMostKept = 32;
  static std::mutex lock;
  static auto* kept = new std::list<std::pair<HaloKey, Halo>>;
  {
    const std::lock_guard<std::mutex> guard(lock);
    for (auto it = kept->begin(); it != kept->end(); ++it) {
      if (!(it->first == key)) continue;
      kept->splice(kept->begin(), *kept, it);
      return kept->front().second;
    }
  }
  Halo halo = MakeHalo(key, font);
  if (!halo) return nullptr;
  const std::lock_guard<std::mutex> guard(lock);
  kept->emplace_front(key, halo);
  if (kept->size() > kMostKept) kept->pop_back();
  return halo;
}

}  // namespace

// The halo is the text's shape blurred by the radius, in the halo colour blended over the
// device in the box around the text's rectangle moved by the offset; the text goes on top.
void DrawGlowText(HDC hdc, const RECT& rect, const wchar_t* text, HFONT font, UINT format, COLORREF textColor,
                  COLORREF haloColor, int haloTransparency, POINT offset, double radius) {
  if (!hdc || !text) return;
  const int m = static_cast<int>(std::ceil(radius));
  const int w = std::abs(rect.right + 2 * m - rect.left), h = std::abs(rect.bottom + 2 * m - rect.top);
  if (w > 0 && h > 0) {
    HaloKey key{text, {}, format, w, h, haloTransparency, radius, haloColor};
    if (font) GetObjectW(font, sizeof key.font, &key.font);
    if (const Halo halo = KeptHalo(key, font)) {
      halo->BlendOnto(hdc, rect.left + offset.x - m, rect.top + offset.y - m);
    }
  }
  DrawTextInColour(hdc, text, rect, font, format, textColor);
}

namespace {

// The bitmap's pixels as a new 24-bit image, or 0.
HIMAGE ImageOfBitmap(HBITMAP bitmap, int w, int h) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  if (!image) return 0;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};  // bottom-up, as the image
  const HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(h), KIMGetBits(image), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows == h) return image;
  KIMDeleteImage(image);
  return 0;
}

}  // namespace

// 74 of 255 of the grey lies over the background.
HBITMAP CreateGrayedBitmap(HBITMAP bitmap, COLORREF background) {
  BITMAP description{};
  if (!bitmap || !GetObjectW(bitmap, sizeof description, &description)) return nullptr;
  const int w = description.bmWidth, h = std::abs(description.bmHeight);
  const HIMAGE grey = ImageOfBitmap(bitmap, w, h);
  if (!grey) return nullptr;
  if (!KIMRGB2GrayScaleRGB(grey, grey)) {
    KIMDeleteImage(grey);
    return nullptr;
  }
  constexpr unsigned kGrey = 74;
  const uint8_t back[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* memory = nullptr;
  const HBITMAP grayed = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  const ImagePixels pixels(grey, 3);
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  for (int y = 0; grayed && y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned level = pixels.At(x, y)[0];
      uint8_t* out = static_cast<uint8_t*>(memory) + y * stride + x * 3;
      for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>((level * kGrey + back[i] * (255 - kGrey) + 127) / 255);
    }
  }
  KIMDeleteImage(grey);
  return grayed;
}

HIMAGELIST LoadImageListWithGreyCopy(HINSTANCE instance, UINT bitmapId, int cellWidth, COLORREF mask,
                                     COLORREF background, SIZE* cell) {
  const HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(bitmapId));
  if (!bitmap) return nullptr;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  const SIZE size{cellWidth > 0 ? cellWidth : info.bmWidth, info.bmHeight};
  if (cell) *cell = size;
  const HIMAGELIST list = ImageList_Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, 1, 0);
  ImageList_AddMasked(list, bitmap, mask);
  DeleteObject(bitmap);
  AddGrayedIconToImageList(list, background);
  return list;
}

void AddGrayedIconToImageList(HIMAGELIST list, COLORREF background) {
  const HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
  if (!icon) return;
  ICONINFO parts{};
  if (GetIconInfo(icon, &parts)) {
    if (const HBITMAP grayed = CreateGrayedBitmap(parts.hbmColor, background)) {
      ImageList_Add(list, grayed, parts.hbmMask);
      DeleteObject(grayed);
    }
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
  }
  DestroyIcon(icon);
}

namespace {

// The colours of a gradient over the frame's area, from its top row to its bottom one
// (vertical) or from its left column to its right one: such a gradient's colour depends on one
// coordinate only, so a strip one pixel across holds all of them, indexed by that coordinate.
std::vector<uint32_t> GradientStrip(int w, int h, COLORREF from, COLORREF to, bool vertical) {
  const int length = vertical ? h : w;
  std::vector<uint32_t> colours(static_cast<size_t>(length));
  const HBITMAP strip = BlackBitmap32(vertical ? 1 : w, vertical ? h : 1);
  if (!strip) return colours;
  {
    const kp::gdi::BitmapDC source(strip);
    const HDC dc = source.Get();
    if (dc && vertical) GradientFillV(dc, RECT{0, 3, 1, h - 4}, from, to);
    if (dc && !vertical) GradientFillH(dc, RECT{3, 0, w - 4, 1}, from, to);
  }
  BITMAP description{};
  GetObjectW(strip, sizeof description, &description);
  if (description.bmBits) std::memcpy(colours.data(), description.bmBits, colours.size() * sizeof(uint32_t));
  DeleteObject(strip);
  return colours;
}

// Paints the pixels inside a polygon of the frame with a gradient strip's colours and makes
// them opaque in the frame's mask (when it has one): the polygon as clip region of the fill.
class PolygonPainter {
 public:
  PolygonPainter(HIMAGE frame, HIMAGE alpha)
      : bits_(KIMGetBits(frame)), alpha_bits_(alpha ? KIMGetBits(alpha) : nullptr), width_(KIMWidth(frame)),
        height_(KIMHeight(frame)), scan_(KIMGetScanBytes(frame)), alpha_scan_(alpha ? KIMGetScanBytes(alpha) : 0) {}

  void Paint(const std::vector<POINT>& polygon, const std::vector<uint32_t>& colours, bool vertical) {
    colours_ = colours.data();
    vertical_ = vertical;
    const RECT box{0, 0, width_, height_};
    PolyPolygonRuns(polygon.data(), std::array<INT, 1>{static_cast<INT>(polygon.size())}.data(), 1, ALTERNATE, &box,
                    &PolygonPainter::Run, this);
  }

  // Makes opaque what was drawn besides the polygons' insides, their outlines: every pixel
  // that is no longer black (the gradients' colours all have full red).
  void MaskDrawnPixels() {
    if (!alpha_bits_) return;
    for (int y = 0; y < height_; ++y) {
      const BYTE* row = bits_ + static_cast<ptrdiff_t>(y) * scan_;
      BYTE* mask = alpha_bits_ + static_cast<ptrdiff_t>(y) * alpha_scan_;
      for (int x = 0; x < width_; ++x) {
        if (row[x * 3] | row[x * 3 + 1] | row[x * 3 + 2]) mask[x] = 255;
      }
    }
  }

 private:
  static void Run(void* context, LONG y, LONG x0, LONG x1) {
    auto* self = static_cast<PolygonPainter*>(context);
    const ptrdiff_t line = self->height_ - 1 - y;  // rows are kept bottom-up
    BYTE* out = self->bits_ + line * self->scan_ + static_cast<ptrdiff_t>(x0) * 3;
    for (LONG x = x0; x < x1; ++x, out += 3) {
      const uint32_t colour = self->colours_[self->vertical_ ? y : x];
      out[0] = static_cast<BYTE>(colour);
      out[1] = static_cast<BYTE>(colour >> 8);
      out[2] = static_cast<BYTE>(colour >> 16);
    }
    if (self->alpha_bits_) std::memset(self->alpha_bits_ + line * self->alpha_scan_ + x0, 255, x1 - x0);
  }

  BYTE* bits_;
  BYTE* alpha_bits_;
  int width_;
  int height_;
  ptrdiff_t scan_;
  ptrdiff_t alpha_scan_;
  const uint32_t* colours_ = nullptr;
  bool vertical_ = false;
};

}  // namespace

// The insides of the front and the back are painted with their gradients straight into the
// frame's rows, each followed by its outline; the mask is made opaque where either was drawn.
HIMAGE CreateFolderPreviewFrame(int w, int h, RECT rects[4], BOOL large) {
  const HIMAGE frame = KIMCreateImage(w, h, 24);
  if (!frame) return 0;
  const int lip = large ? 16 : 12;  // the top of the front, where the tab's edge runs
  const std::vector<POINT> front = {{w - 4, h - 5}, {w - 5, h - 4}, {4, h - 4}, {3, h - 5},
                                    {3, lip},       {6, lip - 3},   {w - 7, lip - 3}, {w - 4, lip}};
  const std::vector<POINT> back =
      large ? std::vector<POINT>{{3, 16}, {6, 13}, {w - 7, 13}, {w - 4, 16}, {w - 4, 10},
                                 {w - 6, 8}, {58, 8}, {53, 3}, {10, 3}, {3, 10}}
            : std::vector<POINT>{{3, 12}, {6, 9}, {w - 7, 9}, {w - 4, 12}, {w - 4, 8},
                                 {w - 6, 6}, {36, 6}, {33, 3}, {8, 3}, {3, 8}};
  const HIMAGE alpha = KIMCreateGrayScaleImage(w, h);  // a new image's pixels are zeroed
  PolygonPainter painter(frame, alpha);
  {
    const kp::gdi::BitmapDC dc(KIMGetBitmap(frame));
    if (const HDC drawing = dc.Get()) {
      painter.Paint(front, GradientStrip(w, h, RGB(255, 255, 160), RGB(255, 215, 117), true), true);
      DrawPolygonOutline(drawing, front.data(), static_cast<int>(front.size()), PS_SOLID, 1, RGB(183, 130, 0));
      painter.Paint(back, GradientStrip(w, h, RGB(255, 215, 117), RGB(255, 255, 160), false), false);
      DrawPolygonOutline(drawing, back.data(), static_cast<int>(back.size()), PS_SOLID, 1, RGB(183, 130, 0));
    }
  }
  painter.MaskDrawnPixels();
  if (alpha) KIMSetImageTransparentEx(frame, alpha);
  const int m = large ? 7 : 5, t = large ? 12 : 7;
  const int left = m + 3, top = t + m + 3, right = w - 4 - m, bottom = h - 4 - m;
  const int hw = static_cast<int>((std::abs(right - left) - m) * 0.5 + 0.5);
  const int hh = static_cast<int>((std::abs(bottom - top) - m) * 0.5 + 0.5);
  rects[0] = RECT{left, top, left + hw, top + hh};
  rects[1] = RECT{right - hw, top, right, top + hh};
  rects[2] = RECT{left, bottom - hh, left + hw, bottom};
  rects[3] = RECT{right - hw, bottom - hh, right, bottom};
  return frame;
}

HIMAGE CreateTransparentDisplayCopy(HIMAGE image, DWORD background) {
  if (!image || !KIMIsImageTransparent(image)) return 0;
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(image, 0, &owned);
  HIMAGE mask = 0;
  const HIMAGE copy = KimDisplayTransparentImageEx(image, alpha, mask, background, 0);
  if (mask) KIMDeleteImage(mask);
  if (alpha && owned) KIMDeleteImage(alpha);
  return copy;
}
