// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/preview/crop_overlay.h"

#include <vector>

#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace kdrk {
namespace {

// Maps the crop's fractions onto the shown photo in client pixels, then draws the crop frame, the
// rotation handle and the guides. The handle is placed by the photo's rectangle, so it stays put
// when the crop moves, while the guides are placed by the already rounded frame and move with it.
// The crop state is only read.
constexpr COLORREF kOverlayColour = 0x00FF0000;
// Guides stop short of the frame by this share of its size at both ends.
constexpr double kGuideInset = 0.05;

int Rounded(double v) { return static_cast<int>(v + 0.5); }

void Dotted(HDC dc, POINT a, POINT b) { DrawLine(dc, a.x, a.y, b.x, b.y, PS_DOT, 1, kOverlayColour); }

// Where the guides of a mode cut the frame, as shares of its width and height.
std::vector<double> GuideShares(int mode) {
  switch (mode) {
    // The two shares add up to 1, so these guides mirror each other about the middle of the frame.
    case kGuidesGoldenRatio: return {0.618034, 0.381966};
    case kGuidesThirds: return {0.6666667, 0.3333333};
    case kGuidesQuarters: return {0.25, 0.5, 0.75};
    default: return {};
  }
}

void DrawRotationHandle(HDC dc, const CCropState& state, const RECT& image) {
  const int r = state.handle_radius;
  if (r <= 0) return;
  const POINT c{image.left + (image.right - image.left) / 2, image.top + (image.bottom - image.top) / 2};
  const HPEN pen = CreatePen(PS_DOT, 1, kOverlayColour);
  const HGDIOBJ old_pen = SelectObject(dc, pen);
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, c.x - r, c.y - r, c.x + r, c.y + r);
  // The old objects go back first, because a pen must not be deleted while a device context still
  // holds it; the stock brush needs no deletion.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  // RotatePoint turns counter-clockwise on screen for a positive angle, hence the minus.
  // HitRotationHandle repeats this geometry, a line reaching 2r to either side of the centre, and
  // has to change together with it.
  const float turn = -state.angle * 0.017453292f;
  const POINT a = RotatePoint({-2 * r, 0}, turn), b = RotatePoint({2 * r, 0}, turn);
  Dotted(dc, {c.x + a.x, c.y + a.y}, {c.x + b.x, c.y + b.y});
}

}  // namespace

void DrawCropOverlay(HDC dc, const CCropState& state, const RECT& image) {
  const double iw = image.right - image.left, ih = image.bottom - image.top;
  RECT frame{Rounded(image.left + iw * state.crop.left), Rounded(image.top + ih * state.crop.top),
             Rounded(image.left + iw * state.crop.right), Rounded(image.top + ih * state.crop.bottom)};
  RECT outline = frame;
  DrawFrameRectInclusive(dc, outline, PS_DOT, 1, kOverlayColour);
  DrawRotationHandle(dc, state, image);
  const double fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  const int x0 = Rounded(frame.left + fw * kGuideInset), x1 = Rounded(frame.right - fw * kGuideInset);
  const int y0 = Rounded(frame.top + fh * kGuideInset), y1 = Rounded(frame.bottom - fh * kGuideInset);
  for (const double share : GuideShares(state.guide_mode)) {
    // A frame from x 200 to 600 gets its 0.25 guide at x 300, and its horizontal guides run from
    // 220 to 580.
    const int y = Rounded(frame.top + fh * share), x = Rounded(frame.left + fw * share);
    Dotted(dc, {x0, y}, {x1, y});
    Dotted(dc, {x, y0}, {x, y1});
  }
}

}  // namespace kdrk
