// SPDX-License-Identifier: GPL-3.0-or-later
// Perspective correction: the surface's quadrangle made rectangular, with the picture cut first
// where the surface's sides meet inside it, and the largest rectangle of picture cut out after.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kba/imageops/geometric_transforms.h"
#include "kba/imageops/grey_palette.h"
#include "kba/imageops/ipl/export_codes.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/imageops/ipl/quad_geometry.h"
#include "kba/imageops/kim/fills.h"
#include "kba/kim/image_object.h"

namespace {

// ---- Correction of a surface seen in perspective ----

struct Working {
  KimImageRef owned;  // a cut of the caller's image, when one was made
  // Either the caller's image or the one in `owned`. The width, height and corners describe this
  // image, so a cut must change them all together.
  HIMAGE image;
  int width;
  int height;
  KimPointD q[4];  // bottom-left, bottom-right, top-right, top-left of the surface, y up
};

int Mid(double a, double b) { return static_cast<int>(std::trunc(a * 0.5 + b * 0.5)); }

// A vanishing point inside the picture moves the cut half-way to the surface's bounding box.
void CutAtVanishingPoint(Working& w, int ix, int iy) {
  if (ix < 0 || iy < 0 || ix >= w.width - 1 || iy >= w.height - 1) return;
  double min_x = w.q[0].x, max_x = min_x, min_y = w.q[0].y, max_y = min_y;
  for (const KimPointD& p : w.q) {
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  }
  const int x0 = static_cast<int>(min_x), x1 = static_cast<int>(max_x);
  const int y0 = static_cast<int>(min_y), y1 = static_cast<int>(max_y);
  int left = 0, low = 0, right = w.width - 1, high = w.height - 1;
  // For a point diagonally off the box, the cut falls on the axis with the wider gap, and on y
  // when they are equal. With a box starting at x 100 and y 50, the point (20, 10) has gaps 80 and
  // 40, so left becomes 60; at (60, 10) both are 40 and low becomes 30.
  const auto side = [&](int gap, int* edge, int value) {
    if (iy < y0) {
      if (gap <= y0 - iy) low = Mid(y0, iy); else *edge = value;
    } else if (iy > y1) {
      if (gap <= iy - y1) high = Mid(y1, iy); else *edge = value;
    } else {
      *edge = value;
    }
  };
  if (ix < x0) {
    side(x0 - ix, &left, Mid(x0, ix));
  } else if (ix > x1) {
    side(ix - x1, &right, Mid(x1, ix));
  } else {
    if (iy < y0) low = Mid(y0, iy);
    if (iy > y1) high = Mid(y1, iy);
  }
  // low and high count upwards from the bottom row and are turned into rows from the top: with 400
  // rows, low 30 becomes 369.
  RECT cut{left, w.height - 1 - low, right, w.height - 1 - high};
  HIMAGE piece = KIMCropImage(w.image, cut, 1);
  if (!piece) return;
  // Done only after the crop, since w.image may be the earlier cut that this replaces.
  w.owned.Reset(piece);
  w.image = piece;
  w.width = KIMWidth(piece);
  w.height = KIMHeight(piece);
  // Cuts at the right or the top leave the origin where it was, so only left and low shift the
  // corners.
  for (KimPointD& p : w.q) p.x -= left, p.y -= low;
}

void CutAtSideVanishingPoint(Working& w) {
  int32_t x = 0, y = 0;
  if (KimIntersectLines(w.q[1], w.q[2], w.q[3], w.q[0], 0, &x, &y) == 1) CutAtVanishingPoint(w, x, y);
}

void CutAtTopBottomVanishingPoint(Working& w) {
  const KimPointD* q = w.q;
  const double den = (q[0].y - q[1].y) * (q[2].x - q[3].x) - (q[0].x - q[1].x) * (q[2].y - q[3].y);
  if (den == 0.0) return;
  // Solved along the top side's line: t is 0 at the top-left corner and 1 at the top-right, and
  // the bottom side's line crosses it at t.
  const double t = ((q[3].y - q[1].y) * (q[0].x - q[1].x) - (q[3].x - q[1].x) * (q[0].y - q[1].y)) / den;
  const double x = q[3].x + t * (q[2].x - q[3].x), y = q[3].y + t * (q[2].y - q[3].y);
  // Nearly parallel sides meet very far away; this bound keeps the rounded values within an int.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 2e9 || std::fabs(y) > 2e9) return;
  CutAtVanishingPoint(w, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

int Length(KimPointD a, KimPointD b) {
  const double d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  return d < 2e9 ? static_cast<int>(d) : 0;
}

// Where image corner (X, Y) lies before the transform c.
KimPointD Preimage(const double* c, double X, double Y) {
  // Multiplying out X = (c0 x + c1 y + c2) / (c6 x + c7 y + c8), and Y likewise, leaves two linear
  // equations a x + b y + c = 0, solved for x and then y. A zero divisor gives an infinity or
  // not-a-number, which Correct rejects.
  const double a1 = c[6] * X - c[0], b1 = c[7] * X - c[1], c1 = c[8] * X - c[2];
  const double a2 = c[6] * Y - c[3], b2 = c[7] * Y - c[4], c2 = c[8] * Y - c[5];
  const double x = (b1 * c2 - c1 * b2) / (a1 * b2 - b1 * a2);
  return {x, -(a2 * x + c2) / b2};
}

int TruncateClamped(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
}

HIMAGE Correct(HIMAGE image, const POINT* corners, int crop, COLORREF fill_color) {
  Working w{KimImageRef(), image, KIMWidth(image), KIMHeight(image), {}};
  // The caller's corners come as top-left, bottom-left, top-right, bottom-right, another order
  // than IPLWarpPerspectiveQ takes.
  const int order[4] = {1, 3, 2, 0};
  for (int i = 0; i < 4; ++i) {
    w.q[i] = {static_cast<double>(corners[order[i]].x), static_cast<double>(w.height) - corners[order[i]].y};
  }
  // The second cut works on the image and corners the first one left, and both must come before
  // the frame is made from w.image.
  CutAtSideVanishingPoint(w);
  CutAtTopBottomVanishingPoint(w);
  int channels = 0, depth = 0;
  if (!KimBppToIplFormat(KIMbpp(w.image), &channels, &depth)) IplFail(-1);
  if (!KIMGetBits(w.image)) IplFail(-4);
  IplImageFrame source(w.image);
  if (!source.Get() || !source.SetRegion({0, 0, w.width - 1, w.height - 1})) IplFail(-2);

  // The surface's upright size is taken as the mean of its opposite sides: a bottom of 300 and a
  // top of 200 give 250.
  const int w_est = (Length(w.q[0], w.q[1]) + Length(w.q[2], w.q[3])) / 2;
  const int h_est = (Length(w.q[1], w.q[2]) + Length(w.q[3], w.q[0])) / 2;
  // The transform is computed from the region, so the region plays the upright rectangle here and
  // is set back to the whole picture before the warp.
  ownSetRoi(source.Get()->roi, 0, 0, 0, w_est, h_est);
  iplSetErrStatus(0);
  double c[9];
  const double quad[8] = {w.q[0].x, w.q[0].y, w.q[1].x, w.q[1].y, w.q[2].x, w.q[2].y, w.q[3].x, w.q[3].y};
  iplGetPerspectiveTransform(source.Get(), c, quad);
  if (ownGetErrStatus() != 0) IplFail(-3);
  ownSetRoi(source.Get()->roi, 0, 0, 0, w.width, w.height);

  // Mapping the picture's own corners back shows where the whole picture lands once the surface is
  // upright.
  const double xs[4] = {0, static_cast<double>(w.width), static_cast<double>(w.width), 0};
  const double ys[4] = {0, 0, static_cast<double>(w.height), static_cast<double>(w.height)};
  double p[8];
  for (int i = 0; i < 4; ++i) {
    const KimPointD point = Preimage(c, xs[i], ys[i]);
    p[2 * i] = point.x, p[2 * i + 1] = point.y;
  }
  for (const double v : p) {
    if (!std::isfinite(v)) IplFail(-3);
  }
  if (!KimQuadIsConvex(p)) IplFail(-3);
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  for (int i = 0; i < 4; ++i) {
    min_x = std::min(min_x, TruncateClamped(p[2 * i])), max_x = std::max(max_x, TruncateClamped(p[2 * i]));
    min_y = std::min(min_y, TruncateClamped(p[2 * i + 1])), max_y = std::max(max_y, TruncateClamped(p[2 * i + 1]));
  }
  // A steep view can throw corners very far out, so the output is bounded: width 400 and w_est 250
  // allow x from -400 to 650 at most. The sums are 64-bit so that they cannot overflow.
  max_x = std::min<int64_t>(max_x, static_cast<int64_t>(w.width) + w_est);
  max_y = std::min<int64_t>(max_y, static_cast<int64_t>(w.height) + h_est);
  min_x = std::max(min_x, -w.width);
  min_y = std::max(min_y, -w.height);
  KimImageRef output(KIMCreateImage(max_x - min_x, max_y - min_y, KIMbpp(w.image)));
  if (!output) IplFail(-2);
  if (KimIsGrey8(w.image)) KimInitAlphaPalette(output.Get());
  // Filled before the warp, which leaves pixels outside the quadrangle alone, so this colour
  // remains there.
  KIMFillImageByRGBColor(output.Get(), fill_color);
  if (!KIMGetBits(output.Get())) IplFail(-4);
  IplImageFrame destination(output.Get());
  if (!destination.Get()) IplFail(-2);
  for (int i = 0; i < 4; ++i) p[2 * i] -= min_x, p[2 * i + 1] -= min_y;
  iplSetErrStatus(0);
  iplWarpPerspectiveQuadCtx(source.Get(), destination.Get(), p, 0, 1);
  if (ownGetErrStatus() != 0) IplFail(-3);
  if (crop) {
    // When no rectangle is found, the uncropped output is returned instead.
    if (HIMAGE cut = IPLCropImageAfterPerspective(output.Get(), p)) return cut;
  }
  return output.Detach();
}

// Crops of the four mirrored searches mapped back: (left, low, right, high).
struct Candidate {
  int32_t r[4];
  int64_t Area() const { return (static_cast<int64_t>(r[2]) - r[0]) * (static_cast<int64_t>(r[3]) - r[1]); }
};

Candidate Search(const POINT* quad, int fl, int fb, int fr, int ft) {
  Candidate c{};
  KimLargestRectInQuad(c.r, fl, fb, fr, ft, quad);
  return c;
}

}  // namespace

HIMAGE IPLCorrectPerspective(HIMAGE image, const POINT* corners, int crop, COLORREF fill_color) {
  const IplFloatingPointScope floating_point;
  if (!image || !corners) return 0;
  try {
    return Correct(image, corners, crop, fill_color);
  } catch (...) {
    iplSetErrStatus(0);
    return 0;
  }
}

HIMAGE IPLCropImageAfterPerspective(HIMAGE image, const double* quad) {
  if (!image || !quad || !KimQuadIsConvex(quad)) return 0;
  POINT p[4];
  for (int i = 0; i < 4; ++i) {
    // The bound keeps the cast and the negations below inside a LONG.
    p[i] = {static_cast<LONG>(std::clamp(std::round(quad[2 * i]), -1e9, 1e9)),
            static_cast<LONG>(std::clamp(std::round(quad[2 * i + 1]), -1e9, 1e9))};
  }
  const int w = KIMWidth(image), h = KIMHeight(image);
  // The search grows rectangles rightwards and upwards from edges that run rightwards, so mirrored
  // copies are searched to reach those resting on other edges. One mirroring turns the corners'
  // direction round, so those two lists are reversed to restore it; mirroring both ways needs no
  // reversal.
  const POINT y_mirrored[4] = {{p[3].x, -p[3].y}, {p[2].x, -p[2].y}, {p[1].x, -p[1].y}, {p[0].x, -p[0].y}};
  const POINT x_mirrored[4] = {{-p[1].x, p[1].y}, {-p[0].x, p[0].y}, {-p[3].x, p[3].y}, {-p[2].x, p[2].y}};
  const POINT both[4] = {{-p[2].x, -p[2].y}, {-p[3].x, -p[3].y}, {-p[0].x, -p[0].y}, {-p[1].x, -p[1].y}};
  const Candidate plain = Search(p, 0, 0, w - 1, h - 1);
  const Candidate a = Search(y_mirrored, 0, -(h - 1), w - 1, 0);
  const Candidate b = Search(x_mirrored, -(w - 1), 0, 0, h - 1);
  const Candidate c = Search(both, -(w - 1), -(h - 1), 0, 0);
  const Candidate candidates[4] = {plain,
                                   {{a.r[0], -a.r[3], a.r[2], -a.r[1]}},
                                   {{-b.r[2], b.r[1], -b.r[0], b.r[3]}},
                                   {{-c.r[2], -c.r[3], -c.r[0], -c.r[1]}}};
  const Candidate* best = &candidates[0];
  for (const Candidate& k : candidates) {
    if (k.Area() > best->Area()) best = &k;
  }
  if (best->Area() <= 0) return 0;
  // With h = 100, the best rectangle (10, 20, 90, 80) gives 11, 78, 89, 20.
  RECT rect{best->r[0] + 1, (h - 1) - (best->r[1] + 1), best->r[2] - 1, (h - 1) - (best->r[3] - 1)};
  return KIMCropImage(image, rect, 1);
}

