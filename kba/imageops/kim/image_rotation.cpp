// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/image_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <omp.h>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/imageops/kim/fills.h"
#include "kba/imageops/transparency.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_transparency.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palette.h"

namespace {

enum class Turn { kClockwise, kCounterClockwise, kHalf };

// The pixel rows of an image, row y counted from the top.
struct Pixels {
  BYTE* bits;
  int width;
  int height;
  int64_t stride;
  BYTE* Row(int y) const { return bits + (height - 1 - y) * stride; }
};

Pixels PixelsOf(HIMAGE image) {
  return {KIMGetBits(image), KIMWidth(image), KIMHeight(image), KIMGetScanBytes(image)};
}

bool GetBit(const BYTE* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
void SetBit(BYTE* row, int x, bool on) {
  const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
  row[x >> 3] = on ? row[x >> 3] | bit : row[x >> 3] & ~bit;
}
int GetNibble(const BYTE* row, int x) { return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; }
void SetNibble(BYTE* row, int x, int v) {
  BYTE& b = row[x >> 1];
  b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | v) : static_cast<BYTE>((b & 0x0F) | (v << 4));
}

void Tick(KimRotateProgress progress) {
  if (progress) progress();
}

// One and four bits: pixel by pixel, one source row after the other.
void MovePacked(const Pixels& s, const Pixels& d, int bits, Turn turn, KimRotateProgress progress) {
  for (int y = 0; y < s.height; ++y) {
    Tick(progress);
    const BYTE* in = s.Row(y);
    if (turn == Turn::kHalf && bits == 1) std::memset(d.Row(s.height - 1 - y), 0, static_cast<size_t>(d.stride));
    for (int x = 0; x < s.width; ++x) {
      int dx = s.width - 1 - x, dy = s.height - 1 - y;
      if (turn == Turn::kClockwise) dx = s.height - 1 - y, dy = x;
      if (turn == Turn::kCounterClockwise) dx = y, dy = s.width - 1 - x;
      if (bits == 1) {
        SetBit(d.Row(dy), dx, GetBit(in, x));
      } else {
        SetNibble(d.Row(dy), dx, GetNibble(in, x));
      }
    }
  }
}

void MoveHalf(const Pixels& s, const Pixels& d, int bytes, KimRotateProgress progress) {
  for (int y = 0; y < s.height; ++y) {
    Tick(progress);
    const BYTE* in = s.Row(y);
    BYTE* out = d.Row(s.height - 1 - y) + static_cast<int64_t>(s.width - 1) * bytes;
    for (int x = 0; x < s.width; ++x, in += bytes, out -= bytes) std::memcpy(out, in, static_cast<size_t>(bytes));
  }
}

// Source columns [first, last) into their destination rows, a strip of columns at a time so
// that each source row is read in one run.
template <int kBytes>
void MoveColumns(const Pixels& s, const Pixels& d, Turn turn, int first, int last) {
  constexpr int kStrip = 16;
  for (int x0 = first; x0 < last; x0 += kStrip) {
    const int x1 = std::min(x0 + kStrip, last);
    for (int m = 0; m < s.height; ++m) {  // source rows in memory order, bottom first
      const BYTE* in = s.bits + m * s.stride + static_cast<int64_t>(x0) * kBytes;
      // Clockwise: destination row x, pixel m. Counter-clockwise: row W-1-x, pixel H-1-m.
      const int64_t pixel = turn == Turn::kClockwise ? m : s.height - 1 - m;
      for (int x = x0; x < x1; ++x, in += kBytes) {
        const int row = turn == Turn::kClockwise ? x : s.width - 1 - x;
        std::memcpy(d.Row(row) + pixel * kBytes, in, kBytes);
      }
    }
  }
}

template <int kBytes>
void MoveQuarter(const Pixels& s, const Pixels& d, Turn turn, KimRotateProgress progress) {
  if (progress) {
    for (int x = 0; x < s.width; ++x) {
      progress();
      MoveColumns<kBytes>(s, d, turn, x, x + 1);
    }
    return;
  }
  // One contiguous block of source columns per thread; each column fills its own row.
#pragma omp parallel
  {
    const int64_t threads = omp_get_num_threads(), thread = omp_get_thread_num();
    MoveColumns<kBytes>(s, d, turn, static_cast<int>(s.width * thread / threads),
                        static_cast<int>(s.width * (thread + 1) / threads));
  }
}

void MovePixels(const Pixels& s, const Pixels& d, int bits, Turn turn, KimRotateProgress progress) {
  if (bits < 8) return MovePacked(s, d, bits, turn, progress);
  if (turn == Turn::kHalf) return MoveHalf(s, d, bits / 8, progress);
  switch (bits) {
    case 8: return MoveQuarter<1>(s, d, turn, progress);
    case 16: return MoveQuarter<2>(s, d, turn, progress);
    case 24: return MoveQuarter<3>(s, d, turn, progress);
    default: return MoveQuarter<6>(s, d, turn, progress);
  }
}

bool PlainMemory(HIMAGE image) { return KIMGetBitmap(image) == nullptr; }

int PaletteSize(int bits) { return bits <= 8 ? 1 << bits : 0; }

// Colour table, then the extended data, from the source to a new image of its depth.
void FinishCopy(HIMAGE source, HIMAGE result) {
  const int entries = PaletteSize(KIMbpp(source));
  if (entries > 0) {
    std::memcpy(KimColorTable(KIMGetBitmapInfoHeader(result)), KimColorTable(KIMGetBitmapInfoHeader(source)),
                static_cast<size_t>(entries) * sizeof(RGBQUAD));
    KIMFillDIBColorTable(result);
  }
  KimTransferExtendedData(source, result, 0, 0, 0, 0, 0);
}

// Turns the source's transparency with it onto the result.
void TurnTransparency(HIMAGE source, HIMAGE result, int angle, int white_background) {
  if (!KIMIsImageTransparent(source)) return;
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(source, 1, &owned);
  if (!alpha) return;
  const HIMAGE turned = KIMRotateImage(alpha, angle, white_background, nullptr);
  if (turned && !KIMSetImageTransparentEx(result, turned)) KIMDeleteImage(turned);
  if (owned) KIMDeleteImage(alpha);
}

HIMAGE RightAngle(HIMAGE source, int angle, int white_background, KimRotateProgress progress) {
  const Turn turn = angle == 90 || angle == -270 ? Turn::kClockwise
                    : angle == 180 || angle == -180 ? Turn::kHalf
                                                   : Turn::kCounterClockwise;
  const int bits = KIMbpp(source);
  if (!KIMGetBits(source) || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 48)) {
    return 0;
  }
  const int w = KIMWidth(source), h = KIMHeight(source);
  const bool quarter = turn != Turn::kHalf;
  KimImageRef result(KimCreateImageEx(quarter ? h : w, quarter ? w : h, bits, 0, PlainMemory(source) ? 1 : 0));
  if (!result || !KIMGetBits(result.Get())) return 0;
  {
    const KimImageLock reading(source, kKimLockRead);
    if (!reading) return 0;
    MovePixels(PixelsOf(source), PixelsOf(result.Get()), bits, turn, progress);
  }
  FinishCopy(source, result.Get());
  TurnTransparency(source, result.Get(), angle, white_background);
  return result.Detach();
}

// ---- Any whole number of degrees, in steps of 1/256 of a turn ----

struct StepTables {
  int32_t sine[256];
  int32_t cosine[256];
  StepTables() {
    for (int k = 0; k < 256; ++k) {
      const double a = k * 1.40625 * 3.14159265358979323846 / 180.0;
      sine[k] = static_cast<int32_t>(std::lround(1024.0 * std::sin(a)));
      cosine[k] = static_cast<int32_t>(std::lround(1024.0 * std::cos(a)));
    }
  }
};

const StepTables& Steps() {
  static const StepTables tables;
  return tables;
}

struct Point {
  int64_t x;
  int64_t y;
};

Point Turned(int64_t x, int64_t y, int32_t s, int32_t c) {
  const auto part = [](int64_t v, int32_t f) { return static_cast<int64_t>(std::trunc(static_cast<double>(v) * f / 1024.0)); };
  return {part(x, c) - part(y, s), part(y, c) + part(x, s)};
}

BYTE BackgroundByte(HIMAGE source, int bits, int white_background) {
  if (!white_background || bits > 8) return 0xFF;
  const int entries = PaletteSize(bits);
  std::vector<BYTE> block(sizeof(LOGPALETTE) + static_cast<size_t>(entries) * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(entries);
  const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(source));
  for (int i = 0; i < entries; ++i) palette->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  const HPALETTE handle = CreatePalette(palette);
  const UINT index = handle ? GetNearestPaletteIndex(handle, 0xFFFFFF) : 0;
  if (handle) DeleteObject(handle);
  if (bits == 8) return static_cast<BYTE>(index);
  if (bits == 4) return static_cast<BYTE>((index & 0x0F) | (index << 4));
  return index != 0 ? 0xFF : 0;
}

void CopyPixel(const BYTE* in, int sx, BYTE* out, int u, int bits) {
  switch (bits) {
    case 1: SetBit(out, u, GetBit(in, sx)); break;
    case 4: SetNibble(out, u, GetNibble(in, sx)); break;
    case 8: out[u] = in[sx]; break;
    default: std::memcpy(out + 3 * u, in + 3 * sx, 3); break;
  }
}

HIMAGE AnyAngle(HIMAGE source, int angle, int white_background, KimRotateProgress progress) {
  int k = static_cast<int>(std::lround(angle * 0.71111));
  if (k < 0) k += 256;
  k &= 255;
  const int32_t s = Steps().sine[k], c = Steps().cosine[k];
  const int bits = KIMbpp(source);
  const int64_t w = KIMWidth(source), h = KIMHeight(source);
  if (!KIMGetBits(source) || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return 0;
  const Point a = Turned(0, 0, s, c), b = Turned(w, 0, s, c), cc = Turned(w, h, s, c), d = Turned(0, h, s, c);
  const bool steep = (a.y < b.y && a.y < d.y) || (cc.y < b.y && cc.y < d.y);
  const int64_t width = (steep ? std::llabs(b.x - d.x) : std::llabs(a.x - cc.x)) + 2;
  const int64_t height = (steep ? std::llabs(a.y - cc.y) : std::llabs(b.y - d.y)) + 2;
  if (width > 65535 || height > 65535) return 0;
  KimImageRef canvas(KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), bits, 1,
                                      PlainMemory(source) ? 1 : 0));
  if (!canvas || !KIMGetBits(canvas.Get())) return 0;
  const Pixels out = PixelsOf(canvas.Get());
  std::memset(out.bits, BackgroundByte(source, bits, white_background), static_cast<size_t>(out.stride * out.height));
  {
  const KimImageLock reading(source, kKimLockRead);
  if (!reading) return 0;
  const Pixels in = PixelsOf(source);
  const int64_t ew = (width - 1) / 2, eh = (height - 1) / 2;
  for (int64_t v = 0; v < height; ++v) {
    // Running sums in 32-bit fixed point with 10 fractional bits.
    int64_t x = 1024 * (w / 2) + c * (0 - ew) + s * (v - eh);
    int64_t y = 1024 * (h / 2) - s * (0 - ew) + c * (v - eh);
    BYTE* row = out.Row(static_cast<int>(v));
    for (int64_t u = 0; u < width; ++u, x += c, y -= s) {
      const int64_t column = x >> 10, line = y >> 10;
      if (column >= 0 && column < w && line >= 0 && line < h) {
        CopyPixel(in.Row(static_cast<int>(line)), static_cast<int>(column), row, static_cast<int>(u), bits);
      }
    }
    Tick(progress);
  }
  }
  FinishCopy(source, canvas.Get());
  return canvas.Detach();
}

// The depth of the canvas of a turn by any angle.
int CanvasDepth(HIMAGE source, COLORREF fill) {
  const bool grey_fill = (fill & 0xFF) == ((fill >> 8) & 0xFF) && (fill & 0xFF) == ((fill >> 16) & 0xFF);
  switch (KIMbpp(source)) {
    case 8: return KimIsGrey8(source) && grey_fill ? 8 : 24;
    case 16: return grey_fill ? 16 : 48;
    case 48: return 48;
    default: return 24;
  }
}

HIMAGE WarpTurn(HIMAGE source, double angle, COLORREF fill_color, int fast) {
  const double w = KIMWidth(source), h = KIMHeight(source);
  const double theta = angle * static_cast<double>(0.01745329238474369f);
  const double c = std::cos(theta), s = std::sin(theta);
  const double numerators[4][2] = {{w - w * c + h * s, h - h * c - w * s},
                                   {w + w * c + h * s, h - h * c + w * s},
                                   {w + w * c - h * s, h + h * c + w * s},
                                   {w - w * c - h * s, h + h * c - w * s}};
  POINT p[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = {static_cast<LONG>(std::trunc(numerators[i][0] + 0.5)) / 2,
            static_cast<LONG>(std::trunc(numerators[i][1] + 0.5)) / 2};
  }
  LONG min_x = p[0].x, max_x = p[0].x, min_y = p[0].y, max_y = p[0].y;
  for (const POINT& q : p) {
    min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
    min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
  }
  for (POINT& q : p) q.x -= min_x, q.y -= min_y;
  const int depth = CanvasDepth(source, fill_color);
  KimImageRef canvas(KIMCreateImageFast(max_x - min_x, max_y - min_y, static_cast<WORD>(depth), 0, nullptr));
  if (!canvas) return 0;
  if (depth == 8) KimInitAlphaPalette(canvas.Get());
  KIMFillImageByRGBColor(canvas.Get(), fill_color);
  const int code = fast ? 0 : 18;
  if (depth == KIMbpp(source)) {
    IPLWarpPerspectiveQ(source, canvas.Get(), 0, p, code);
  } else {
    KimImageRef temporary(KimCreateImageEx(KIMWidth(source), KIMHeight(source), depth, 0, 0));
    if (temporary && KimConvertColors(source, temporary.Get(), 0, depth, 0, nullptr, nullptr, 0)) {
      IPLWarpPerspectiveQ(temporary.Get(), canvas.Get(), 0, p, code);
    }
  }
  KimTransferExtendedData(source, canvas.Get(), 0, 0, 0, 0, 0);
  if (KIMIsImageTransparent(source)) {
    int owned = 0;
    const HIMAGE alpha = KimGetTransparencyAsAlpha(source, 1, &owned);
    if (alpha) {
      const HIMAGE turned = KIMRotateImageEx(alpha, angle, 0, fast);
      if (turned && !KIMSetImageTransparentEx(canvas.Get(), turned)) KIMDeleteImage(turned);
      if (owned) KIMDeleteImage(alpha);
    }
  }
  return canvas.Detach();
}

}  // namespace

HIMAGE KIMRotateImage(HIMAGE source, int angle, int white_background, KimRotateProgress progress) {
  if (!source || !KimIsLiveImage(source)) return 0;
  const int a = angle % 360;
  if (a == 0) return KimCreateImageFrom(source);
  if (a % 90 != 0) return AnyAngle(source, a, white_background, progress);
  return RightAngle(source, a, white_background, progress);
}

HIMAGE KIMRotateImageEx(HIMAGE source, double angle, COLORREF fill_color, int fast) {
  if (!source || !KimIsLiveImage(source) || !std::isfinite(angle)) return 0;
  if (angle == 0.0 || angle == 360.0 || angle == -360.0) return KIMCreateImageFrom(source, 0);
  for (const double right : {90.0, 180.0, 270.0, -90.0, -180.0, -270.0}) {
    if (angle == right) return KIMRotateImage(source, static_cast<int>(angle), 0, nullptr);
  }
  return WarpTurn(source, angle, fill_color, fast);
}

int KIMGetImageRotateAngle(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  return object ? static_cast<int16_t>(object->rotation_angle) : 0;
}

int KIMSetImageRotateAngle(HIMAGE image, int angle) {
  const KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  object->rotation_angle = angle % 360;
  KIMDeleteImage(object->rotated_image);
  object->rotated_image = 0;
  for (const HIMAGE mask : {object->color_key_mask, object->transparency_image}) {
    if (mask) KIMSetImageTransparentEx(mask, 0);
  }
  return 1;
}

HIMAGE KIMGetImageRotateImage(HIMAGE image) {
  int angle = 0;
  {
    const KimImageLock object(image, kKimLockRead);
    if (!object || object->rotation_angle == 0) return 0;
    if (object->rotated_image) return object->rotated_image;
    angle = object->rotation_angle;
  }
  KimImageRef turned(KIMRotateImage(image, angle, 1, nullptr));
  const KimImageRef blank(KIMCreateImage(KIMWidth(image), KIMHeight(image), 1));
  KimImageRef coverage(blank ? KIMRotateImage(blank.Get(), angle, 0, nullptr) : 0);
  if (!turned || !coverage) return 0;
  const KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  // Another thread may have stored its copy meanwhile: that one is kept.
  if (object->rotated_image) return object->rotated_image;
  if (KIMSetImageTransparentEx(turned.Get(), coverage.Get())) coverage.Detach();
  object->rotated_image = turned.Detach();
  return object->rotated_image;
}

HIMAGE KIMGetImageRotateImageMask(HIMAGE image, int angle) {
  {
    const KimImageLock object(image, kKimLockRead);
    if (!object) return 0;
    if (object->rotation_angle != 0) {
      return object->rotated_image ? KIMGetImageTransparentImageEx(object->rotated_image) : 0;
    }
  }
  if (const HIMAGE own = KIMGetImageTransparentImageEx(image)) return own;
  const HIMAGE turned = KIMRotateImage(image, angle, 0, nullptr);
  if (!turned) return 0;
  if (!KIMSetImageTransparentEx(image, turned)) {
    KIMDeleteImage(turned);
    return 0;
  }
  return turned;
}
