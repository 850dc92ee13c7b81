// SPDX-License-Identifier: GPL-3.0-or-later
// The selector shape: rounded frames drawn with the system's aliased round rectangles into
// 8-bit alpha images (and a 24-bit colour image), with vertical XOR gradients inside, drawn
// at four times the size and reduced for smooth edges.
#include "kba/compositing.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/kim/image_object.h"
#include "kba/runtime/alpha_compositing_pixels.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// A memory device context drawing on an image's DIB section, with no pen.
class ShapeCanvas {
 public:
  explicit ShapeCanvas(HIMAGE image) : canvas_(image ? KIMGetBitmap(image) : nullptr), dc_(canvas_.Get()) {
    if (!dc_) return;
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    width_ = KIMWidth(image);
    height_ = KIMHeight(image);
  }

  explicit operator bool() const { return dc_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Fill(COLORREF color) {
    const HBRUSH brush = CreateSolidBrush(color);
    const RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  // A round rectangle filled with the colour; with `outlined` also framed by a pen of it.
  void RoundRectangle(int left, int top, int right, int bottom, int corner, COLORREF color, bool outlined = false) {
    const HBRUSH brush = CreateSolidBrush(color);
    const HPEN pen = outlined ? CreatePen(PS_SOLID, 1, color) : nullptr;
    const HGDIOBJ previous_brush = SelectObject(dc_, brush);
    const HGDIOBJ previous_pen = pen ? SelectObject(dc_, pen) : nullptr;
    RoundRect(dc_, left, top, right, bottom, corner, corner);
    if (pen) DeleteObject(SelectObject(dc_, previous_pen));
    DeleteObject(SelectObject(dc_, previous_brush));
  }

 private:
  kp::gdi::BitmapDC canvas_;
  HDC dc_;
  int width_ = 0;
  int height_ = 0;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// XORs the first `width` bytes of every row of an 8-bit image with a value of the row
// (counted in memory order, from the bottom scan line).
void XorRows(HIMAGE image, int (*value)(int row, int height)) {
  const CompositingPixels pixels = CompositingPixelsOf(image);
  if (!pixels || pixels.bits_per_pixel != 8) return;
  for (int row = 0; row < pixels.height; ++row) {
    BYTE* line = pixels.MemoryRow(row);
    const BYTE x = static_cast<BYTE>(value(row, pixels.height));
    for (int i = 0; i < pixels.width; ++i) line[i] ^= x;
  }
}

int DownwardGradient(int row, int height) { return 128 - (128 * row) / height; }
int UpwardGradient(int row, int height) { return (128 * row) / height + 32; }

// The parts of a shape drawing: its canvas, the scale s (a negative scale counts as 1) and
// the image's width and height.
struct ShapeFrame {
  ShapeCanvas& canvas;
  int s;
  int w;
  int h;
};

// Runs draw(frame) on a canvas over the image, when the image has a DIB section.
template <typename Draw>
void DrawShape(HIMAGE image, int scale, Draw draw) {
  ShapeCanvas canvas(image);
  if (!canvas) return;
  draw(ShapeFrame{canvas, scale < 0 ? 1 : scale, canvas.Width(), canvas.Height()});
}

// An 8-bit canvas with the grey-ramp palette, filled with the grey level.
void StartAlphaShape(HIMAGE image, ShapeCanvas& canvas, BYTE level) {
  KimInitAlphaPalette(image);
  canvas.Fill(RGB(level, level, level));
}

// The shape on black (or, for alpha blending, on white with the outer rectangles one pixel
// larger to the right and bottom): a white frame, a black inner band and a gradient inside.
void DrawSelectorShape(HIMAGE image, int scale, bool for_alpha_blending) {
  DrawShape(image, scale, [&](const ShapeFrame& f) {
    const int grow = for_alpha_blending ? 1 : 0;
    StartAlphaShape(image, f.canvas, for_alpha_blending ? 255 : 0);
    f.canvas.RoundRectangle(0, 0, f.w + grow, f.h + grow, 7 * f.s, kWhite);
    f.canvas.RoundRectangle(f.s, f.s, f.w - f.s + grow, f.h - f.s + grow, 5 * f.s, kBlack);
    XorRows(image, DownwardGradient);
    f.canvas.RoundRectangle(2 * f.s, 2 * f.s, f.w - 2 * f.s + 1, f.h - 2 * f.s + 1, 3 * f.s, kBlack);
    XorRows(image, DownwardGradient);
  });
}

// A white round rectangle with a white outline on grey level 1.
void DrawSelectorShapeAlpha(HIMAGE image, int scale) {
  DrawShape(image, scale, [&](const ShapeFrame& f) {
    StartAlphaShape(image, f.canvas, 1);
    f.canvas.RoundRectangle(0, 0, f.w, f.h, 5 * f.s, kWhite, true);
  });
}

// Draws the shape at four times the size and reduces it into the image; straight into the
// image when the work image cannot be made.
template <typename Draw>
void DrawReduced(HIMAGE image, Draw draw) {
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  if (width <= 0 || height <= 0) return;
  const KimImageRef work(KIMCreateImage(4 * width, 4 * height, 8));
  if (!work) {
    draw(image, 1);
    return;
  }
  draw(work.Get(), 4);
  IPLResize(work.Get(), image, width, height, 3, 0);
}

}  // namespace

namespace Kba {

void GenerateGradientSlelectorToImage(HIMAGE image) {
  DrawReduced(image, [](HIMAGE target, int scale) { DrawSelectorShape(target, scale, false); });
}

void GenerateGradientSlelectorToImageForAlphaBlending(HIMAGE image) {
  DrawReduced(image, [](HIMAGE target, int scale) { DrawSelectorShape(target, scale, true); });
}

void GenerateGradientSlelectorToImageAlpha(HIMAGE image) { DrawReduced(image, DrawSelectorShapeAlpha); }

}  // namespace Kba

void KbaDrawSelectorMask(HIMAGE image, int scale) {
  DrawShape(image, scale, [&](const ShapeFrame& f) {
    StartAlphaShape(image, f.canvas, 0);
    f.canvas.RoundRectangle(0, 0, f.w + 1, f.h + 1, 7 * f.s, kWhite);
    for (int pass = 0; pass < 2; ++pass) {
      f.canvas.RoundRectangle(2 * f.s, 2 * f.s, f.w - 2 * f.s + 1, f.h - 2 * f.s + 1, 3 * f.s, kBlack);
      XorRows(image, UpwardGradient);
    }
  });
}

void KbaDrawSelectorColour(HIMAGE image, int scale, COLORREF color) {
  DrawShape(image, scale, [&](const ShapeFrame& f) {
    f.canvas.Fill(kWhite);
    f.canvas.RoundRectangle(0, 0, f.w + 1, f.h + 1, 7 * f.s, color);
    f.canvas.RoundRectangle(f.s, f.s, f.w - f.s + 1, f.h - f.s + 1, 5 * f.s, kWhite);
    f.canvas.RoundRectangle(2 * f.s, 2 * f.s, f.w - 2 * f.s + 1, f.h - 2 * f.s + 1, 3 * f.s, color);
  });
}
