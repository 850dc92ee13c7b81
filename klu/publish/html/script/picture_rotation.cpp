// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/picture_rotation.h"

#include <algorithm>

#include "kba/image_rotation.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "klu/publish/html/script/image_composition.h"
#include "klu/publish/html/script/program_functions.h"

namespace {

HIMAGE NewFilledPicture(int width, int height, COLORREF colour) {
  KimImageRef picture(KIMCreateImage(width, height, 24));
  if (!picture || !KIMFillImageByRGBColor(picture.Get(), colour)) return 0;
  return picture.Detach();
}

// The picture's opacity as a new 8-bit plane: its alpha, or opaque without one.
HIMAGE NewOpacityPlane(HIMAGE picture) {
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(picture, 0, &owned);
  if (!alpha) return NewConstantPlane(KIMWidth(picture), KIMHeight(picture), 255);
  return owned ? alpha : KIMCreateImageFrom(alpha, 0);
}

// Every sample that is not fully transparent made opaque.
void Threshold(HIMAGE plane) {
  BYTE* bits = KIMGetBits(plane);
  for (DWORD i = 0, size = bits ? KIMSizeImage(plane) : 0; i < size; ++i) bits[i] = bits[i] ? 255 : 0;
}

// How the turn is laid out. The layer turns in memory order, rows from the bottom: the picture
// sits at the canvas's lower-left corner and the turned bounds land at its lower-left corner,
// where the result is cut from.
struct Layout {
  int width = 0, height = 0;                // of the picture
  int boundsWidth = 0, boundsHeight = 0;    // of the turned bounds
  int canvasWidth = 0, canvasHeight = 0;    // the union of both, the layer's working size
  double xShift = 0, yShift = 0;            // of the layer's turn
};

Layout LayOut(HIMAGE picture, double angle) {
  Layout layout;
  layout.width = KIMWidth(picture);
  layout.height = KIMHeight(picture);
  const gallery::Bounds bounds = Program().RotatedBounds(angle, layout.width, layout.height);
  layout.boundsWidth = std::max(bounds.right - bounds.left, 1);
  layout.boundsHeight = std::max(bounds.bottom - bounds.top, 1);
  layout.canvasWidth = std::max(layout.width, layout.boundsWidth);
  layout.canvasHeight = std::max(layout.height, layout.boundsHeight);
  // The layer's rows run from the bottom up, the way the image map of a turned picture counts
  // them: the picture's lower-left corner is the origin of the turn, and the shift moves the
  // turned bounds onto it.
  layout.xShift = -bounds.left;
  layout.yShift = -bounds.top;
  return layout;
}

// The layer's turn of a canvas-sized image into a new one that starts as the fill.
template <class Make, class Turn>
HIMAGE TurnCanvas(HIMAGE canvas, const Layout& layout, double angle, int code, Make make, Turn turn) {
  KimImageRef turned(make());
  if (!turned || !turn(canvas, turned.Get(), angle, layout.xShift, layout.yShift, code)) return 0;
  return turned.Detach();
}

// The bounds' part of a turned canvas, its lower-left corner, drawn into the fill.
HIMAGE CutBounds(HIMAGE canvas, const Layout& layout, HIMAGE fill) {
  KimImageRef cut(fill);
  if (!cut || !KIMRenderImageTo(cut.Get(), canvas, 0, 0, layout.boundsHeight - layout.canvasHeight)) return 0;
  return cut.Detach();
}

}  // namespace

HIMAGE RotatePicture(HIMAGE picture, double angle, COLORREF background, int flags) {
  if (!picture || KIMWidth(picture) <= 0 || KIMHeight(picture) <= 0) return 0;
  const Layout layout = LayOut(picture, angle);
  const int top = layout.canvasHeight - layout.height;

  // The opacity turned on its own, smoothed as asked.
  const KimImageRef opacity(NewOpacityPlane(picture));
  const KimImageRef opacityCanvas(NewConstantPlane(layout.canvasWidth, layout.canvasHeight, 0));
  if (!opacity || !opacityCanvas || !KIMRenderImageTo(opacityCanvas.Get(), opacity.Get(), 0, 0, top)) return 0;
  const int alphaCode = 2 * (((flags & kRotateSmoothEdges) ? 8 : 0) + ((flags & kRotateInterpolate) ? 1 : 0));
  KimImageRef turnedOpacity(TurnCanvas(
      opacityCanvas.Get(), layout, angle, alphaCode,
      [&] { return NewConstantPlane(layout.canvasWidth, layout.canvasHeight, 0); }, IPLRotateAlpha));
  if (!turnedOpacity) return 0;

  // The colours on the background where the picture is not fully transparent, turned.
  const KimImageRef solid(KIMCreateImageFrom(picture, 0));
  KimImageRef mask(NewOpacityPlane(picture));
  if (!solid || !mask) return 0;
  Threshold(mask.Get());
  if (!KIMSetImageTransparentEx(solid.Get(), mask.Get())) return 0;
  mask.Detach();
  const KimImageRef colourCanvas(NewFilledPicture(layout.canvasWidth, layout.canvasHeight, background));
  if (!colourCanvas || !CompositeImages(solid.Get(), colourCanvas.Get(), RECT{0, 0, layout.width, layout.height}, 0,
                                        top, 255, kKeepAlpha)) {
    return 0;
  }
  KimImageRef turnedColours(TurnCanvas(
      colourCanvas.Get(), layout, angle, (flags & kRotateInterpolate) ? 2 : 0,
      [&] { return NewFilledPicture(layout.canvasWidth, layout.canvasHeight, background); }, IPLRotate));
  if (!turnedColours) return 0;

  // Cut to the bounds: the colours over the background through the turned opacity, and the
  // opacity itself for a picture that had transparency.
  KimImageRef colours(CutBounds(turnedColours.Get(), layout,
                                NewFilledPicture(layout.boundsWidth, layout.boundsHeight, background)));
  KimImageRef alpha(CutBounds(turnedOpacity.Get(), layout, NewConstantPlane(layout.boundsWidth, layout.boundsHeight, 0)));
  KimImageRef result(NewFilledPicture(layout.boundsWidth, layout.boundsHeight, background));
  if (!colours || !alpha || !result || !KIMSetImageTransparentEx(colours.Get(), alpha.Get())) return 0;
  const HIMAGE turnedAlpha = alpha.Detach();
  if (!CompositeImages(colours.Get(), result.Get(), RECT{0, 0, layout.boundsWidth, layout.boundsHeight}, 0, 0, 255,
                       kKeepAlpha)) {
    return 0;
  }
  // The composition left an opaque alpha on the result: the turned one replaces it, or none.
  KimImageRef kept(KIMIsImageTransparent(picture) ? KIMCreateImageFrom(turnedAlpha, 0) : 0);
  if (KIMIsImageTransparent(picture) && !kept) return 0;
  KIMSetImageTransparentEx(result.Get(), kept.Detach());
  return result.Detach();
}
