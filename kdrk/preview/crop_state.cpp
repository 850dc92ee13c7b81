// SPDX-License-Identifier: GPL-3.0-or-later
// The crop and straighten tool's geometry.
#include "kdrk/preview/crop_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kdrk {
namespace {

// Does the crop tool's arithmetic between source pixels, pixels of the turned photo's bounding
// box, and fractions of that box, in which the crop is stored. Work at an angle starts from the
// four rotated corners and the box around them. The two fitting methods send the diagonals of the
// wanted ratio out from the crop's centre and take the nearest crossings with the turned photo's
// edges as limits. They read the size, angle and ratio from the state, so those have to be set
// before a fit.
constexpr double kPi = 3.14159265358979323846;

// A coordinate on the half-pixel grid: int(2v + 0.5) / 2 in integers.
double HalfPixel(double v) { return static_cast<double>(static_cast<int>(2 * v + 0.5) / 2); }

int RoundHalfAway(float v) { return static_cast<int>(std::lroundf(v)); }

int Truncated(double v) { return static_cast<int>(v); }

void Order(float& low, float& high) {
  if (low > high) std::swap(low, high);
}

// Each edge is clamped by itself, so a crop pushed over the border loses size instead of sliding
// back: 0.8 to 1.1 becomes 0.8 to 1.
void ClampCrop(CropRect& crop) {
  crop.left = std::clamp(crop.left, 0.0f, 1.0f);
  crop.top = std::clamp(crop.top, 0.0f, 1.0f);
  crop.right = std::clamp(crop.right, 0.0f, 1.0f);
  crop.bottom = std::clamp(crop.bottom, 0.0f, 1.0f);
}

void Bound(RotatedOutline& outline) {
  double max_x = outline.corners[0].x, max_y = outline.corners[0].y;
  outline.min_x = max_x;
  outline.min_y = max_y;
  for (const CropPoint& c : outline.corners) {
    outline.min_x = std::min(outline.min_x, c.x);
    outline.min_y = std::min(outline.min_y, c.y);
    max_x = std::max(max_x, c.x);
    max_y = std::max(max_y, c.y);
  }
  outline.width = Truncated(max_x + 0.5) - Truncated(outline.min_x + 0.5);
  outline.height = Truncated(max_y + 0.5) - Truncated(outline.min_y + 0.5);
}

// Every crossing of the line through `centre` in direction `dir` with the outline's edges.
template <typename Visit>
void CrossEdges(const RotatedOutline& outline, CropPoint centre, CropPoint dir, Visit visit) {
  const CropPoint along{centre.x + dir.x, centre.y + dir.y};
  for (int k = 0; k < 4; ++k) {
    CropPoint hit;
    // The edges count as endless lines, so a hit may lie outside the photo; both visitors
    // therefore drop hits beyond their own box. An edge parallel to the line gives no visit.
    if (IntersectLines(centre, along, outline.corners[k], outline.corners[(k + 1) % 4], &hit)) visit(hit);
  }
}

// A point turned by -radians about the origin.
CropPoint TurnBack(CropPoint p, double c, double s) { return {p.x * c + p.y * s, p.y * c - p.x * s}; }


// One axis of the crop: its length in pixels, its centre and its edges as fractions.
struct Axis {
  double extent, centre;
  // References into the crop, so Span changes the crop at once. The centre is a copy and stays
  // fixed while the edges move.
  float &low, &high;
  // With an extent of 1000 and a centre of 0.5, 400 pixels give the edges 0.3 and 0.7.
  void Span(double pixels) {
    low = static_cast<float>(centre - pixels / (2 * extent));
    high = static_cast<float>(centre + pixels / (2 * extent));
  }
};

// Makes the crop's short axis `target` pixels long unless it is within a pixel of it; when that
// does not fit about the centre, the short axis takes what fits and the long one follows the
// ratio.
void ReshapeToRatio(double have, double target, Axis& shorter, Axis& longer, double ratio) {
  if (std::fabs(have - target) <= 1) return;
  // Twice the distance from the centre to the nearer border. With an extent of 800 and a centre of
  // 0.2 that is 320 pixels, so a target of 400 at ratio 1.5 ends as 320 by 480. The long axis
  // needs no such test, as it only gets shorter here.
  const double fits = 2 * shorter.extent * std::min(shorter.centre, 1 - shorter.centre);
  if (target > fits) {
    longer.Span(fits * ratio);
    target = fits;
  }
  shorter.Span(target);
}

// True when a lies more than 10 beyond both b and c on the same side. For ends at 100 and 180, 190
// still belongs to the line and 191 does not.
bool Apart(LONG a, LONG b, LONG c) { return (a - b > 10 && a - c > 10) || (a - b < -10 && a - c < -10); }

}  // namespace

// Corners keep their index, not their place: for 100 x 60 turned by 90 degrees, corner 0 lands at
// (80, -20) before rounding, which is the top right of the turned photo.
void GetRotatedCorners(CropPoint corners[4], int width, int height, double radians) {
  const double s = std::sin(-radians), c = std::cos(-radians), w = width, h = height;
  const CropPoint raw[4] = {{(w - w * c - h * s) / 2, (h - h * c + w * s) / 2},
                            {(w + w * c - h * s) / 2, (h - h * c - w * s) / 2},
                            {(w + w * c + h * s) / 2, (h + h * c - w * s) / 2},
                            {(w - w * c + h * s) / 2, (h + h * c + w * s) / 2}};
  for (int k = 0; k < 4; ++k) corners[k] = {HalfPixel(raw[k].x), HalfPixel(raw[k].y)};
}

RotatedOutline RotatedPhoto(int width, int height, float degrees) {
  RotatedOutline outline;
  if (degrees != 0) {
    GetRotatedCorners(outline.corners, width, height, degrees * kDegreesToRadians);
  } else {
    const double w = width, h = height;
    // Corner 0 keeps its default of 0, 0.
    outline.corners[1] = {w, 0};
    outline.corners[2] = {w, h};
    outline.corners[3] = {0, h};
  }
  Bound(outline);
  return outline;
}

// In these coordinates a crop fraction times the outline's width or height is directly a position,
// which both fitting methods rely on. The box size is not touched by the shift.
RotatedOutline RotatedPhotoAtOrigin(int width, int height, float degrees) {
  RotatedOutline outline = RotatedPhoto(width, height, degrees);
  for (CropPoint& c : outline.corners) {
    c.x -= outline.min_x;
    c.y -= outline.min_y;
  }
  outline.min_x = outline.min_y = 0;
  return outline;
}

POINT RotatePoint(POINT p, float a) {
  const float c = std::cos(a), s = std::sin(a);
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  return POINT{RoundHalfAway(x * c + y * s), RoundHalfAway(y * c - x * s)};
}

bool IntersectLines(CropPoint p1, CropPoint p2, CropPoint q1, CropPoint q2, CropPoint* out) {
  const double dx1 = q1.x - q2.x, dy1 = q2.y - q1.y, dy2 = p2.y - p1.y, dx2 = p1.x - p2.x;
  // Each line is written as dy * x + dx * y = c and the pair is solved by determinants. A
  // determinant near zero means parallel lines, and `out` is then left as it was.
  const double det = dx1 * dy2 - dy1 * dx2;
  if (det == 0 || std::fabs(det) < 1e-7) return false;
  const double c1 = p1.x * dy2 + p1.y * dx2, c2 = q1.x * dy1 + q1.y * dx1;
  *out = {(dx1 * c1 - c2 * dx2) / det, (c2 * dy2 - dy1 * c1) / det};
  return true;
}

bool RotateCropQuarter(CropRect& crop, int code) {
  CropRect turned;
  if (code == 3) {
    // Clockwise, the old bottom edge becomes the left one and the old top edge the right one:
    // {0.1, 0.2, 0.5, 0.6} turns into {0.4, 0.1, 0.8, 0.5}.
    turned = {1 - crop.bottom, crop.left, 1 - crop.top, crop.right};
  } else if (code == 5) {
    turned = {crop.top, 1 - crop.right, crop.bottom, 1 - crop.left};
  } else {
    return false;
  }
  Order(turned.left, turned.right);
  Order(turned.top, turned.bottom);
  crop = turned;
  return true;
}

bool IsCropCentred(const CropRect& crop) {
  const float cx = crop.left + (crop.right - crop.left) * 0.5f, cy = crop.top + (crop.bottom - crop.top) * 0.5f;
  return std::fabs(cx - 0.5f) <= 0.001f && std::fabs(cy - 0.5f) <= 0.001f;
}

// Both ends of the range are kept as they are, so 180 stays 180, while 270 becomes -90.
float CCropState::SetAngle(float degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  angle = degrees;
  return angle;
}

POINT CCropState::PreviewToImage(double x, double y, bool within_crop, float degrees) const {
  // Fractions of the crop become fractions of the whole box first, so the rest handles one case
  // only.
  if (within_crop) {
    x = crop.left + (crop.right - crop.left) * x;
    y = crop.top + (crop.bottom - crop.top) * y;
  }
  CropPoint pixel{x * width, y * height};
  if (degrees != 0) {
    const double theta = degrees * kPi / 180, c = std::cos(theta), s = std::sin(theta);
    RotatedOutline outline;
    GetRotatedCorners(outline.corners, width, height, theta);
    Bound(outline);
    const CropPoint at = TurnBack({outline.min_x + x * outline.width, outline.min_y + y * outline.height}, c, s);
    // Turning the outline back gives the upright photo again, but shifted, because TurnBack works
    // about the origin and not the photo's centre. Its top-left corner is found here and
    // subtracted below, which removes the shift.
    CropPoint low = TurnBack(outline.corners[0], c, s);
    for (const CropPoint& corner : outline.corners) {
      const CropPoint back = TurnBack(corner, c, s);
      low = {std::min(low.x, back.x), std::min(low.y, back.y)};
    }
    pixel = {at.x - low.x, at.y - low.y};
  }
  // A fraction of 1 on a photo 360 wide gives 360 and is brought back to the last pixel, 359. The
  // inner max keeps the upper limit from falling below the lower one when there is no photo.
  return POINT{std::clamp(Truncated(pixel.x + 0.5), 0, std::max(width - 1, 0)),
               std::clamp(Truncated(pixel.y + 0.5), 0, std::max(height - 1, 0))};
}

BOOL CCropState::HitRotationHandle(POINT p, const RECT& image) const {
  const LONG r = handle_radius;
  if (r == 0) return FALSE;
  const POINT c{image.left + (image.right - image.left) / 2, image.top + (image.bottom - image.top) / 2};
  const LONG px = p.x - c.x, py = p.y - c.y;
  if (r * r > px * px + py * py) return TRUE;
  const float turn = static_cast<float>(-angle * 0.017453292f);
  const POINT ea = RotatePoint({-2 * r, 0}, turn), eb = RotatePoint({2 * r, 0}, turn);
  const POINT a{c.x + ea.x, c.y + ea.y}, b{c.x + eb.x, c.y + eb.y};
  const LONG dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
  POINT f = a;
  if (length != 0) {
    // The share of the way from a to b at which the perpendicular from the point meets the line.
    // It may fall outside 0..1; the Apart test at the end limits how far.
    const double t = static_cast<double>((p.y - a.y) * dy + (p.x - a.x) * dx) / length;
    f = POINT{Truncated(dx * t + a.x + 0.5), Truncated(dy * t + a.y + 0.5)};
  }
  const LONG fx = f.x - p.x, fy = f.y - p.y;
  // Squares are compared, so the point must be less than 10 pixels from the line. With a radius of
  // 20 and no angle, a point 48 right of the centre and 3 below it still hits, 8 pixels past the
  // line's end.
  if (fx * fx + fy * fy >= 100) return FALSE;
  return Apart(f.x, a.x, b.x) || Apart(f.y, a.y, b.y) ? FALSE : TRUE;
}

RECT CCropState::GetCropRectInView(const RECT& image) const {
  // The edges are inclusive, so a fraction of 1 falls on image.right itself.
  const float w = static_cast<float>(image.right - image.left), h = static_cast<float>(image.bottom - image.top);
  return RECT{image.left + RoundHalfAway(w * crop.left), image.top + RoundHalfAway(h * crop.top),
              image.left + RoundHalfAway(w * crop.right), image.top + RoundHalfAway(h * crop.bottom)};
}

void CCropState::FitCropToAspect() {
  if (!HasSource() || aspect_lock != 1 || aspect_long <= 0 || aspect_short <= 0) return;
  const RotatedOutline outline = RotatedPhotoAtOrigin(width, height, angle);
  const double cw = outline.width, ch = outline.height, p = aspect_long, q = aspect_short;
  const double a = cw * (crop.right - crop.left), b = ch * (crop.bottom - crop.top);
  const double u = (crop.right - crop.left) / 2.0 + crop.left, v = (crop.bottom - crop.top) / 2.0 + crop.top;
  Axis horizontal{cw, u, crop.left, crop.right}, vertical{ch, v, crop.top, crop.bottom};
  // The longer side in pixels takes the long part of the ratio, so an upright crop stays upright.
  // When both are equal, the shape of the outline decides.
  if (a > b || (a == b && cw >= ch)) {
    ReshapeToRatio(b, a * q / p, vertical, horizontal, p / q);
  } else {
    ReshapeToRatio(a, b * q / p, horizontal, vertical, p / q);
  }
  if (angle != 0) {
    const double n = cw * crop.left, o = cw * crop.right, top = ch * crop.top, bottom = ch * crop.bottom;
    const CropPoint centre{cw * u, ch * v};
    // The crop's corners lie on these two diagonals, and the turned photo is convex, so the whole
    // crop is inside once its four corners are.
    const bool tall = bottom - top > o - n;
    const CropPoint dir = tall ? CropPoint{q, p} : CropPoint{p, q};
    double s = cw, r = ch;
    const auto lower = [&](CropPoint hit) {
      if (hit.x < n || hit.x > o || hit.y < top || hit.y > bottom) return;
      // All hits lie on lines of the same steepness, so both minima belong together and keep the
      // ratio. For 3:2, a nearest hit 240 across and 160 down gives a crop of 480 x 320.
      s = std::min(s, std::fabs(hit.x - centre.x));
      r = std::min(r, std::fabs(hit.y - centre.y));
    };
    CrossEdges(outline, centre, dir, lower);
    CrossEdges(outline, centre, {-dir.x, dir.y}, lower);
    // s and r still hold the full box size when no edge crosses inside the crop; the crop is then
    // already inside and keeps its shape.
    if (s > 0 && s < cw - 1 && r > 0 && r < ch - 1) {
      crop = {static_cast<float>(u - s / cw), static_cast<float>(v - r / ch), static_cast<float>(u + s / cw),
              static_cast<float>(v + r / ch)};
    }
  }
  crop.left = std::max(crop.left, 0.0f);
  crop.top = std::max(crop.top, 0.0f);
  crop.right = std::min(crop.right, 1.0f);
  crop.bottom = std::min(crop.bottom, 1.0f);
}

void CCropState::FitCropIntoRotatedImage() {
  if (!HasSource()) return;
  const RotatedOutline outline = RotatedPhotoAtOrigin(width, height, angle);
  const double w = outline.width, h = outline.height;
  // Without a lock the photo's own sides serve as the ratio. The diagonal then follows the box,
  // with the long side upright only when the box is taller than wide.
  double big = aspect_lock ? aspect_long : width, small = aspect_lock ? aspect_short : height;
  if (big < small) std::swap(big, small);
  const CropPoint centre{(crop.left + (crop.right - crop.left) * 0.5) * w, (crop.top + (crop.bottom - crop.top) * 0.5) * h};
  const CropPoint dir = w < h ? CropPoint{small, big} : CropPoint{big, small};
  double left = 0, right = w, top = 0, bottom = h;
  const auto narrow = [&](CropPoint hit) {
    if (hit.x < 0 || hit.x > w || hit.y < 0 || hit.y > h) return;
    // Each side keeps the hit nearest to the centre. The centre may be off the middle, so the four
    // limits are found separately.
    if (left < hit.x && hit.x < centre.x) left = hit.x;
    if (centre.x < hit.x && hit.x < right) right = hit.x;
    if (top < hit.y && hit.y < centre.y) top = hit.y;
    if (centre.y < hit.y && hit.y < bottom) bottom = hit.y;
  };
  CrossEdges(outline, centre, dir, narrow);
  CrossEdges(outline, centre, {-dir.x, dir.y}, narrow);
  // An edge only ever moves inwards: a left edge at 0.3 stays there when the limit is 0.1. A
  // caller that wants the largest crop has to set the whole photo first.
  crop.left = std::max(crop.left, static_cast<float>(left / w));
  crop.top = std::max(crop.top, static_cast<float>(top / h));
  crop.right = std::min(crop.right, static_cast<float>(right / w));
  crop.bottom = std::min(crop.bottom, static_cast<float>(bottom / h));
}

void CCropState::RecentreAfterRotation(float old_degrees, float new_degrees, const CropRect& old_crop) {
  if (std::fabs(new_degrees - old_degrees) < 0.0001f || IsCropCentred(old_crop) || !HasSource()) return;
  const double ux = (old_crop.right - old_crop.left) / 2.0 + old_crop.left;
  const double uy = (old_crop.bottom - old_crop.top) / 2.0 + old_crop.top;
  // The source pixel under the old centre is the fixed point: it is found with the old angle,
  // turned by the new one and expressed as a fraction of the new box. The old angle is passed in
  // because the state may already hold the new one.
  const POINT pixel = PreviewToImage(ux, uy, false, old_degrees);
  const double dx = pixel.x - width / 2.0, dy = pixel.y - height / 2.0;
  const double a = new_degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  const RotatedOutline outline = RotatedPhoto(width, height, new_degrees);
  const double nu = std::clamp((dx * c - dy * s + width / 2 - outline.min_x) / outline.width, 0.0, 1.0);
  const double nv = std::clamp((dy * c + dx * s + height / 2 - outline.min_y) / outline.height, 0.0, 1.0);
  const float mx = static_cast<float>(nu - ux), my = static_cast<float>(nv - uy);
  // old_crop may be this very crop, as FollowAngle passes it; the braces read all four old edges
  // before any is overwritten. Both edges of an axis move by the same amount, so the size in
  // fractions is kept until the clamp.
  crop = {old_crop.left + mx, old_crop.top + my, old_crop.right + mx, old_crop.bottom + my};
  ClampCrop(crop);
}

RECT CCropState::VisibleSourceRect(const RECT& shown, int shown_width, int shown_height, bool within_crop) const {
  if (!HasSource() || shown_width <= 0 || shown_height <= 0) return RECT{};
  const double w = shown_width, h = shown_height;
  // Starts inside out, so the first corner sets all four edges. Every corner is needed, since in a
  // turned photo each extreme can come from a different one.
  RECT box{width, height, -1, -1};
  for (POINT corner : {POINT{shown.left, shown.top}, POINT{shown.right, shown.top}, POINT{shown.right, shown.bottom},
                       POINT{shown.left, shown.bottom}}) {
    const POINT pixel = PreviewToImage(corner.x / w, corner.y / h, within_crop, angle);
    box = RECT{std::min(box.left, pixel.x), std::min(box.top, pixel.y), std::max(box.right, pixel.x),
               std::max(box.bottom, pixel.y)};
  }
  // On a 1000 x 800 source, 900 x 700 gives the empty rectangle, while 900 x 600 is returned
  // because its height is under 680. The empty rectangle is also the answer without a source, so
  // callers can't tell the two cases apart.
  if (box.right - box.left > 0.85 * width && box.bottom - box.top > 0.85 * height) return RECT{};
  return box;
}

void CCropState::SetAspectRatio(int long_side, int short_side, bool apply) {
  if (long_side == 0 && short_side == 0) {
    aspect_lock = aspect_long = aspect_short = 0;
  } else {
    aspect_lock = 1;
    aspect_long = long_side;
    aspect_short = short_side;
    // The fit reads the ratio from the fields, so they are set above. A crop off the centre is not
    // widened, only reshaped where it is.
    if (apply && IsCropCentred(crop)) {
      crop = {0, 0, 1, 1};
      FitCropIntoRotatedImage();
    }
  }
  // After an unlock this returns at once and the crop stays as it was.
  if (apply) FitCropToAspect();
}

}  // namespace kdrk
