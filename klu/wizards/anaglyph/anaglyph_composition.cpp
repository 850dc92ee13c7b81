// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/anaglyph_composition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kba/image_crop.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "platform/win/mul_div.h"

namespace {

// The red channel's weights of the left pixel, 15 fractional bits.
struct RedWeights {
  int red, green, blue;
};

// The three weights add up to 32768, so a white pixel stays at 255 after the shift by 15 bits.
constexpr RedWeights kLuma{9798, 19234, 3736};

// Red takes `percent` of the whole; green gets five sixths of the rest and blue one sixth. 65
// gives 21299, 9557 and 1911; 100 leaves red alone.
RedWeights OptimisedWeights(int percent) {
  return {MulDiv(32768, percent, 100), MulDiv(32768, 5 * (100 - percent), 600), MulDiv(32768, 100 - percent, 600)};
}

BYTE Weighed(const BYTE* bgr, const RedWeights& w) {
  return static_cast<BYTE>((w.red * bgr[2] + w.green * bgr[1] + w.blue * bgr[0]) >> 15);
}

// A picture's rows seen top-down.
struct Rows {
  BYTE* bits;
  int stride, height;
  explicit Rows(HIMAGE image) : bits(KIMGetBits(image)), stride(KIMGetScanBytes(image)), height(KIMHeight(image)) {}
  // Row 0 is the last one in memory, hence the count back from height - 1. The cast widens the
  // product before it can overflow an int.
  BYTE* Pixel(int x, int y) const { return bits + static_cast<ptrdiff_t>(height - 1 - y) * stride + 3 * x; }
};

// Ten steps a pass: one each time the share of rows done reaches another tenth.
class PassProgress {
 public:
  PassProgress(AnaglyphProgress progress, void* context, int rows) : progress_(progress), context_(context), rows_(rows) {}
  void RowDone(int row) {
    const int percent = MulDiv(row, 100, rows_);
    // MulDiv rounds, so neighbouring rows can share a percentage: of 200 rows, 19 and 20 both give
    // 10. Comparing with last_ reports that tenth once.
    if (progress_ && percent != last_ && percent != 0 && percent % 10 == 0) progress_(context_, -1);
    last_ = percent;
  }

 private:
  AnaglyphProgress progress_;
  void* context_;
  int rows_;
  int last_ = 0;
};

void PaintLeft(const Rows& canvas, HIMAGE left, POINT at, int type, const RedWeights& optimised,
               PassProgress& progress) {
  const Rows source(left);
  const int width = KIMWidth(left);
  for (int y = 0; y < source.height; ++y) {
    const BYTE* from = source.Pixel(0, y);
    BYTE* to = canvas.Pixel(at.x, at.y + y);
    for (int x = 0; x < width; ++x, from += 3, to += 3) {
      // Clearing blue and green here means this pass must run before PaintRight, which writes just
      // those two bytes and leaves red alone.
      to[0] = to[1] = 0;
      to[2] = type == kAnaglyphColour ? from[2] : Weighed(from, type == kAnaglyphOptimised ? optimised : kLuma);
    }
    progress.RowDone(y + 1);
  }
}

void PaintRight(const Rows& canvas, HIMAGE right, POINT at, int type, PassProgress& progress) {
  const Rows source(right);
  const int width = KIMWidth(right);
  for (int y = 0; y < source.height; ++y) {
    const BYTE* from = source.Pixel(0, y);
    BYTE* to = canvas.Pixel(at.x, at.y + y);
    for (int x = 0; x < width; ++x, from += 3, to += 3) {
      if (type == kAnaglyphGrey) {
        to[0] = to[1] = Weighed(from, kLuma);
      } else {
        to[0] = from[0];
        to[1] = from[1];
      }
    }
    progress.RowDone(y + 1);
  }
}

// The corners of the two views on the canvas that holds both.
struct Placement {
  POINT left, right;
};

// Shifts both views so that neither corner is negative: an xOffset of -12 puts the left view at x
// 12 and the right one at 0.
Placement Place(int xOffset, int yOffset) {
  return {{std::max(0, -xOffset), std::max(0, -yOffset)}, {std::max(0, xOffset), std::max(0, yOffset)}};
}

// trunc(value + 0.5) halved toward zero, as the corners of the turned picture are counted.
int HalfRounded(double value) { return static_cast<int>(value + 0.5) / 2; }

int Blend(int a, int b, double weightA, double weightB) {
  return static_cast<int>(a * weightA + b * weightB + 0.5);
}

}  // namespace

HIMAGE ComposeAnaglyph(int type, HIMAGE left, HIMAGE right, int xOffset, int yOffset, int redPercent,
                       AnaglyphProgress progress, void* context) {
  const RedWeights optimised = OptimisedWeights(redPercent);
  const Placement at = Place(xOffset, yOffset);
  // The canvas spans both views: two pictures 100 wide with an xOffset of 30 need 130 columns.
  const int width = std::max(at.left.x + KIMWidth(left), at.right.x + KIMWidth(right));
  const int height = std::max(at.left.y + KIMHeight(left), at.right.y + KIMHeight(right));
  const HIMAGE canvas = KIMCreateImage(width, height, 24);
  if (!canvas) return 0;
  const Rows rows(canvas);
  PassProgress leftPass(progress, context, KIMHeight(left));
  PaintLeft(rows, left, at.left, type, optimised, leftPass);
  PassProgress rightPass(progress, context, KIMHeight(right));
  PaintRight(rows, right, at.right, type, rightPass);
  return canvas;
}

RECT GetRotatedCropRect(double angle, int width, int height) {
  const double t = -angle * 0.01745329238474369;
  const double c = std::cos(t), s = std::sin(t);
  const double w = width, h = height;
  // The corners run clockwise from the top left of the unturned picture, turned about its centre;
  // 200 x 100 at angle 0 gives x 0, 200, 200, 0.
  int x[4] = {HalfRounded(w - w * c - h * s), HalfRounded(w + w * c - h * s), HalfRounded(w + w * c + h * s),
              HalfRounded(w - w * c + h * s)};
  int y[4] = {HalfRounded(h - h * c + w * s), HalfRounded(h - h * c - w * s), HalfRounded(h + h * c - w * s),
              HalfRounded(h + h * c + w * s)};
  const int minX = *std::min_element(x, x + 4), minY = *std::min_element(y, y + 4);
  for (int i = 0; i < 4; ++i) {
    x[i] -= minX;
    y[i] -= minY;
  }
  // A portrait picture starts from its left edge, a quarter turn on.
  int role[4] = {0, 1, 2, 3};
  double b = angle;
  if (height > width) {
    role[0] = 3, role[1] = 0, role[2] = 1, role[3] = 2;
    b = angle - 90;
  }
  while (b < 0) b += 360;
  int quarters = 0;
  while (b > 90) {
    b -= 90;
    ++quarters;
  }
  // The shift is always even (one or two quarters give 2, three give 4), so corner pairs stay
  // together while opposite sides may change places.
  for (int& r : role) r = (r + quarters + quarters % 2) % 4;
  // The weight `near` grows from 0 at b = 0 over 0.5 at 45 to 1 at 90, flat around the middle;
  // 22.5 gives 0.375. At angle 0 a 200 x 100 picture yields its full rectangle, 0, 0, 200, 100.
  double m = (b / 90 - 0.5) * 2;
  m = m * m * 0.5;
  if (b < 45) m = -m;
  const double near = m + 0.5, far = 1 - near;
  return {Blend(x[role[2]], x[role[3]], near, far), Blend(y[role[0]], y[role[1]], near, far),
          Blend(x[role[0]], x[role[1]], near, far), Blend(y[role[2]], y[role[3]], near, far)};
}

HIMAGE CropToCommonArea(HIMAGE composite, int leftWidth, int leftHeight, int rightWidth, int rightHeight, int xOffset,
                        int yOffset, float angle, double scale, RECT* area) {
  const Placement at = Place(xOffset, yOffset);
  RECT turned = GetRotatedCropRect(angle, rightWidth, rightHeight);
  // The sides must be in order before the max and min below can intersect them with the left view.
  if (turned.left > turned.right) std::swap(turned.left, turned.right);
  if (turned.top > turned.bottom) std::swap(turned.top, turned.bottom);
  if (scale != 1.0) {
    for (LONG* side : {&turned.left, &turned.top, &turned.right, &turned.bottom})
      *side = static_cast<LONG>(std::lround(*side * scale));
  }
  // Place gives the same corners as in ComposeAnaglyph, so this rectangle is in the composite's
  // own coordinates.
  const RECT common{std::max(at.left.x, at.right.x + turned.left), std::max(at.left.y, at.right.y + turned.top),
                    std::min(at.left.x + leftWidth, at.right.x + turned.right),
                    std::min(at.left.y + leftHeight, at.right.y + turned.bottom)};
  // Written before the empty test, so the caller receives the rectangle even when 0 is returned.
  if (area) *area = common;
  if (common.left >= common.right || common.top >= common.bottom) return 0;
  // The crop call is given the last column and row themselves, hence one less on the right and
  // bottom.
  const RECT inclusive{common.left, common.top, common.right - 1, common.bottom - 1};
  const HIMAGE crop = KIMCropImageEx(composite, &inclusive, 0);
  if (crop) KIMDeleteImage(composite);
  return crop;
}
