// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's drags. A corner drag is worked out for the top-left corner and an edge drag
// for the top edge, the others mirrored (and for the left and right edges turned on their side)
// into that place and back.
#include "kdrk/preview/crop_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kdrk {
namespace {

// Handles lie within this many pixels of an edge; a corner within one less of both.
constexpr int kGrab = 10;
// The smallest crop, in pixels of the turned photo, and the margin a limit keeps from the
// fixed side.
constexpr double kMinimum = 16, kMargin = 0.4;

// The turned photo and the drag, in pixels of its bounding box (corners) and fractions (crop,
// mouse), in a frame where the dragged handle is the top-left corner or the top edge.
struct Frame {
  double w = 0, h = 0;
  CropPoint outline[4];
  double l = 0, t = 0, r = 1, b = 1;
  double mx = 0, my = 0;
  bool portrait = false;
};

// The frame mirrored left to right (`across`) or top to bottom.
void Flip(Frame& f, bool across) {
  double& extent = across ? f.w : f.h;
  double& low = across ? f.l : f.t;
  double& high = across ? f.r : f.b;
  double& mouse = across ? f.mx : f.my;
  for (CropPoint& p : f.outline) (across ? p.x : p.y) = extent - (across ? p.x : p.y);
  const double old_low = low;
  low = 1 - high;
  high = 1 - old_low;
  mouse = 1 - mouse;
}

// Rows become columns: the left edge becomes the top one, and a landscape crop a portrait one.
void Transpose(Frame& f) {
  for (CropPoint& p : f.outline) std::swap(p.x, p.y);
  std::swap(f.w, f.h);
  std::swap(f.l, f.t);
  std::swap(f.r, f.b);
  std::swap(f.mx, f.my);
  f.portrait = !f.portrait;
}

bool InBox(const Frame& f, CropPoint p) { return p.x >= -1 && p.x <= f.w + 1 && p.y >= -1 && p.y <= f.h + 1; }

enum class Crossing { kParallel, kOnOutline, kBeyond };

// Every outline edge k crossed with the line through p and q: visit(k, crossing, point). Only
// a crossing on the edge itself counts: near a corner the line of a slanted edge runs on inside
// the bounding box, and a limit taken there lets the crop out of the photo.
template <typename Visit>
void CrossOutline(const Frame& f, CropPoint p, CropPoint q, Visit visit) {
  for (int k = 0; k < 4; ++k) {
    const CropPoint a = f.outline[k], b = f.outline[(k + 1) % 4];
    CropPoint hit;
    if (!IntersectLines(p, q, a, b, &hit)) {
      visit(k, Crossing::kParallel, hit);
      continue;
    }
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    const double u = length > 0 ? ((hit.x - a.x) * dx + (hit.y - a.y) * dy) / length : 0;
    const bool on_edge = u >= -1e-6 && u <= 1 + 1e-6 && InBox(f, hit);
    visit(k, on_edge ? Crossing::kOnOutline : Crossing::kBeyond, hit);
  }
}

CropPoint Vertical(double x) { return {x, 0}; }
CropPoint Below(double x) { return {x, 1}; }

// The ratio's sides across and down for a crop of pw x ph pixels: the long side across unless
// the crop is higher than wide.
void RatioSides(double pw, double ph, double lw, double lh, double& kw, double& kh) {
  const bool portrait = pw < ph;
  kw = portrait ? lh : lw;
  kh = portrait ? lw : lh;
}

void DragTopLeftCorner(Frame& f, double lw, double lh) {
  const double W = f.w, H = f.h;
  const bool locked = lw > 0 && lh > 0;
  double mx = f.mx, my = f.my, kw = 0, kh = 0;
  if (mx >= f.r) mx = f.r - kMinimum / W;
  if (my >= f.b) my = f.b - kMinimum / H;
  if (locked) {
    const double pw = (f.r - mx) * W, ph = (f.b - my) * H;
    RatioSides(pw, ph, lw, lh, kw, kh);
    const double s = std::min(pw / kw, ph / kh);
    mx = f.r - kw * s / W;
    my = f.b - kh * s / H;
  }
  const CropPoint fixed{f.r * W, f.b * H};
  double X = f.l * W, Y = f.t * H;
  CrossOutline(f, Vertical(fixed.x), Below(fixed.x), [&](int, Crossing crossing, CropPoint p) {
    if (crossing == Crossing::kOnOutline && p.y < fixed.y - kMargin) Y = p.y;
  });
  CrossOutline(f, CropPoint{0, fixed.y}, CropPoint{1, fixed.y}, [&](int, Crossing crossing, CropPoint p) {
    if (crossing == Crossing::kOnOutline && p.x < fixed.x - kMargin) X = p.x;
  });
  CrossOutline(f, fixed, CropPoint{mx * W, my * H}, [&](int, Crossing crossing, CropPoint p) {
    if (crossing != Crossing::kOnOutline) return;
    if (p.x < fixed.x - kMargin && p.x > X) X = p.x;
    if (p.y < fixed.y - kMargin && p.y > Y) Y = p.y;
  });
  double l = std::max(X / W, mx), t = std::max(Y / H, my);
  if (locked) {
    const double s = std::min((f.r - l) * W / kw, (f.b - t) * H / kh);
    l = f.r - kw * s / W;
    t = f.b - kh * s / H;
  }
  f.l = l;
  f.t = t;
}

// The top edge without a ratio: it follows the mouse up to where the crop's sides leave the
// turned photo.
void DragTopEdgeFree(Frame& f, double my) {
  const double H = f.h, centre_row = (f.t + (f.b - f.t) / 2) * H;
  double Y = f.t * H;
  const auto upper_end = [&](int k) { return std::min(f.outline[k].y, f.outline[(k + 1) % 4].y); };
  CrossOutline(f, Vertical(f.l * f.w), Below(f.l * f.w), [&](int k, Crossing crossing, CropPoint p) {
    if (crossing == Crossing::kParallel) {
      Y = std::min(upper_end(k), f.t * H);
    } else if (crossing == Crossing::kOnOutline && p.y < centre_row) {
      Y = p.y;
    }
  });
  CrossOutline(f, Vertical(f.r * f.w), Below(f.r * f.w), [&](int k, Crossing crossing, CropPoint p) {
    if (crossing == Crossing::kParallel) {
      if (upper_end(k) >= Y) Y = upper_end(k);
    } else if (crossing == Crossing::kOnOutline && p.y < centre_row && p.y > Y) {
      Y = p.y;
    }
  });
  f.t = std::max(Y / H, my);
}

// The top edge with a ratio: the crop grows about its centre column, held by the photo's
// outline below and along the lines from the bottom's centre to the new top corners.
void DragTopEdgeLocked(Frame& f, double my, double lw, double lh) {
  const double W = f.w, H = f.h, cx = f.l + (f.r - f.l) / 2;
  const double across = f.portrait ? lh : lw, down = f.portrait ? lw : lh;
  const double s0 = (f.b - my) * H / down;
  const double t0 = f.b - down * s0 / H, half0 = across * s0 / (2 * W);
  double x1 = cx - half0, x2 = cx + half0;
  double XL = f.l * W, XR = f.r * W, Y = 0;
  CrossOutline(f, CropPoint{0, f.b * H}, CropPoint{1, f.b * H}, [&](int k, Crossing crossing, CropPoint p) {
    if (crossing == Crossing::kBeyond) return;
    if (crossing == Crossing::kOnOutline) {
      if (p.x < cx * W) XL = p.x;
      if (p.x > cx * W) XR = p.x;
      return;
    }
    for (const CropPoint& end : {f.outline[k], f.outline[(k + 1) % 4]}) {
      if (end.x < cx * W) XL = end.x;
      if (end.x > cx * W) XR = end.x;
    }
  });
  const CropPoint base{cx * W, f.b * H};
  const double new_centre_row = (t0 + (f.b - t0) / 2) * H;
  CrossOutline(f, base, CropPoint{x1 * W, t0 * H}, [&](int, Crossing crossing, CropPoint p) {
    if (crossing != Crossing::kOnOutline) return;
    if (p.y < base.y - kMargin && p.y > Y) Y = p.y;
    if (p.x < base.x && p.x > XL && p.y < new_centre_row) XL = p.x;
  });
  CrossOutline(f, base, CropPoint{x2 * W, t0 * H}, [&](int, Crossing crossing, CropPoint p) {
    if (crossing != Crossing::kOnOutline) return;
    if (p.y < base.y - kMargin && p.y > Y) Y = p.y;
    if (p.x > base.x && p.x < XR && p.y < new_centre_row) XR = p.x;
  });
  double t = std::max(Y / H, t0);
  x1 = std::max(x1, XL / W);
  x2 = std::min(x2, XR / W);
  double half = std::min(cx - x1, x2 - cx);
  const double width = 2 * half * W, height = (f.b - t) * H;
  const double s = std::min(width / across, height / down);
  half = across * s / (2 * W);
  t = f.b - down * s / H;
  f.l = cx - half;
  f.r = cx + half;
  f.t = t;
}

void DragTopEdge(Frame& f, double lw, double lh) {
  const double my = f.my >= f.b ? f.b - kMinimum / f.h : f.my;
  if (lw > 0 && lh > 0) {
    DragTopEdgeLocked(f, my, lw, lh);
  } else {
    DragTopEdgeFree(f, my);
  }
}

Frame FrameOf(const CCropState& state, const CropRect& crop) {
  const RotatedOutline outline = RotatedPhotoAtOrigin(state.width, state.height, state.angle);
  Frame f;
  f.w = outline.width;
  f.h = outline.height;
  std::copy(std::begin(outline.corners), std::end(outline.corners), f.outline);
  f.l = crop.left;
  f.t = crop.top;
  f.r = crop.right;
  f.b = crop.bottom;
  return f;
}

CropRect CropOf(const Frame& f) {
  return {static_cast<float>(f.l), static_cast<float>(f.t), static_cast<float>(f.r), static_cast<float>(f.b)};
}

double Length(CropPoint a, CropPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The foot of the perpendicular from p on the line through a and b (a when they coincide).
CropPoint Foot(CropPoint a, CropPoint b, CropPoint p) {
  const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
  if (length == 0) return a;
  const double u = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
  return {a.x + u * dx, a.y + u * dy};
}

}  // namespace

int HitTestCrop(const RECT& crop, POINT p) {
  if (p.x < crop.left - kGrab || p.x > crop.right + kGrab || p.y < crop.top - kGrab || p.y > crop.bottom + kGrab) {
    return kHitOutside;
  }
  const long dl = std::labs(p.x - crop.left), dr = std::labs(crop.right - p.x);
  const long dt = std::labs(p.y - crop.top), db = std::labs(crop.bottom - p.y);
  if (p.x - crop.left >= kGrab && crop.right - p.x >= kGrab && p.y - crop.top >= kGrab && crop.bottom - p.y >= kGrab) {
    return kHitInside;
  }
  const bool left = dl < dr, top = dt < db;
  const long dx = left ? dl : dr, dy = top ? dt : db;
  if (dx <= kGrab - 1 && dy <= kGrab - 1) return left ? (top ? kHitTopLeft : kHitBottomLeft) : (top ? kHitTopRight : kHitBottomRight);
  if (dx < dy) return left ? kHitLeft : kHitRight;
  return top ? kHitTop : kHitBottom;
}

CropRect ResizeCrop(const CCropState& state, int hit, double mx, double my, bool portrait) {
  Frame f = FrameOf(state, state.crop);
  if (f.w <= 0 || f.h <= 0) return state.crop;
  f.mx = mx;
  f.my = my;
  f.portrait = portrait;
  const double lw = state.aspect_lock ? state.aspect_long : 0, lh = state.aspect_lock ? state.aspect_short : 0;
  // Into the frame of the top-left corner or the top edge, and afterwards back.
  const bool flip_x = hit == kHitTopRight || hit == kHitBottomRight;
  const bool flip_y = hit == kHitBottomRight || hit == kHitBottomLeft || hit == kHitBottom || hit == kHitRight;
  const bool transpose = hit == kHitLeft || hit == kHitRight;
  const bool corner = hit == kHitTopLeft || hit == kHitTopRight || hit == kHitBottomRight || hit == kHitBottomLeft;
  if (!corner && hit != kHitTop && hit != kHitBottom && !transpose) return state.crop;
  if (transpose) Transpose(f);
  if (flip_x) Flip(f, true);
  if (flip_y) Flip(f, false);
  if (corner) {
    DragTopLeftCorner(f, lw, lh);
  } else {
    DragTopEdge(f, lw, lh);
  }
  if (flip_y) Flip(f, false);
  if (flip_x) Flip(f, true);
  if (transpose) Transpose(f);
  return CropOf(f);
}

CropRect MoveCrop(const CCropState& state, const CropRect& start, double dx, double dy) {
  CropRect moved{static_cast<float>(start.left + dx), static_cast<float>(start.top + dy),
                 static_cast<float>(start.right + dx), static_cast<float>(start.bottom + dy)};
  const Frame f = FrameOf(state, moved);
  if (f.w <= 0 || f.h <= 0) return moved;
  const CropPoint* o = f.outline;
  const auto mid = [](CropPoint a, CropPoint b) { return CropPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  const CropPoint m01 = mid(o[0], o[1]), m12 = mid(o[1], o[2]), m23 = mid(o[2], o[3]), m30 = mid(o[3], o[0]);
  const CropPoint centre{(m01.x + m12.x + m23.x + m30.x) / 4, (m01.y + m12.y + m23.y + m30.y) / 4};
  // Axis 0 runs through the top and bottom edges' middles, axis 1 through the sides'.
  const CropPoint axis_from[2] = {m01, m12}, axis_to[2] = {m23, m30};
  const double extent[2] = {Length(m12, centre), Length(m01, centre)};
  double farthest[2] = {0, 0};
  bool foot_left[2] = {false, false}, foot_above[2] = {false, false};
  const double W = f.w, H = f.h;
  for (const CropPoint corner : {CropPoint{moved.left * W, moved.top * H}, CropPoint{moved.right * W, moved.top * H},
                                 CropPoint{moved.left * W, moved.bottom * H}, CropPoint{moved.right * W, moved.bottom * H}}) {
    for (int k = 0; k < 2; ++k) {
      const CropPoint foot = Foot(axis_from[k], axis_to[k], corner);
      const double d = Length(foot, corner);
      if (d > extent[k] && d > farthest[k]) {
        farthest[k] = d;
        foot_left[k] = foot.x < corner.x;
        foot_above[k] = foot.y < corner.y;
      }
    }
  }
  double shift_x = 0, shift_y = 0;
  for (int k = 0; k < 2; ++k) {
    if (farthest[k] <= extent[k]) continue;
    const int other = 1 - k;
    const double ax = axis_to[other].x - axis_from[other].x, ay = axis_to[other].y - axis_from[other].y;
    const double length = std::hypot(ax, ay);
    if (length == 0) continue;
    const double excess = farthest[k] - extent[k];
    double sx = excess * std::fabs(ax / length), sy = excess * std::fabs(ay / length);
    if (foot_left[k]) sx = -sx;
    if (foot_above[k]) sy = -sy;
    shift_x += sx;
    shift_y += sy;
  }
  const float ux = static_cast<float>(shift_x / W), uy = static_cast<float>(shift_y / H);
  return {moved.left + ux, moved.top + uy, moved.right + ux, moved.bottom + uy};
}

}  // namespace kdrk
