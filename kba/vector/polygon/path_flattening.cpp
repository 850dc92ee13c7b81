// SPDX-License-Identifier: GPL-3.0-or-later
// The polyline of a float path: lines as their end points, cubic and quadratic pieces
// subdivided at parameter midpoints until their tangents lie within the threshold of the
// chord (at most 8 levels), arcs sampled every 0.1 radian; with origins every point keeps its
// command and curve parameter.
#include <cmath>

#include "kba/vector/polygon/float_path.h"
#include "kba/vector/polygon/poly_memory.h"

namespace {
// Turns the command list into polyline points. FlattenCommands walks the commands with a current
// point and the subpath's start; the curve helpers add only the points between a piece's ends, and
// the walk adds the end itself, so neighbouring pieces share one point. Flattening also ends the
// chain and subpath in progress, so a drawing call made afterwards starts a new subpath. Changing
// the weight or origin mode empties the polyline.
constexpr int kMaxLevels = 8;
constexpr double kPi = 3.14159265;
constexpr double kTwoPi = 6.2831853;

double AngleOf(double cosine, double sine) {
  // Rounding can push a cosine past 1 or -1, where acos gives NaN. Cosine 0 with sine -1 gives
  // 6.283 - 1.571 = 4.712.
  double angle = cosine < -1 ? kPi : cosine > 1 ? 0 : std::acos(cosine);
  if (sine < 0) angle = kTwoPi - angle;
  return angle;
}
}  // namespace

void CFloatPath::SetWeighted(bool on) {
  if (weighted_ == on) return;
  weighted_ = on;
  polyline_count_ = 0;
}

void CFloatPath::SetWithOrigins(bool on) {
  if (with_origins_ == on) return;
  with_origins_ = on;
  polyline_count_ = 0;
}

void CFloatPath::ResetPolyline(int expected) {
  polyline_count_ = 0;
  if (!PolyResize(polyline_, polyline_capacity_, expected)) failed_ = true;
}

int CFloatPath::AddPolylinePoint(float x, float y, float w, int command, float t, bool move_to) {
  // Only an exact repeat is dropped, even when its weight or origin differs; -1 is then no
  // failure, which failed_ tells apart.
  if (!move_to && polyline_count_ > 0 && polyline_[polyline_count_ - 1].x == x &&
      polyline_[polyline_count_ - 1].y == y)
    return -1;
  if (polyline_count_ == polyline_capacity_ &&
      !PolyResize(polyline_, polyline_capacity_, 2 * polyline_count_ + 1)) {
    failed_ = true;
    return -1;
  }
  polyline_[polyline_count_] = {move_to ? kPolylineMoveTo : kPolylineOrdinary, x, y, weighted_ ? w : 1.0f,
                                with_origins_ ? command : -1, with_origins_ ? t : 0.0f};
  return polyline_count_++;
}

int CFloatPath::AddForcedPolylinePoint() {
  if (polyline_count_ == 0 || polyline_[polyline_count_ - 1].kind == kPolylineMoveTo) return -1;
  const PolylinePoint last = polyline_[polyline_count_ - 1];
  const int index = AddPolylinePoint(last.x, last.y, last.weight, last.command, last.t, true);
  if (index >= 0) polyline_[index].kind = kPolylineForced;
  return index;
}

void CFloatPath::Flatten(float threshold) { FlattenCommands(threshold, false); }

void CFloatPath::FlattenWithOrigins(float threshold) { FlattenCommands(threshold, true); }

void CFloatPath::FlattenCommands(float threshold, bool origins) {
  CancelQuadSpline();
  EndSubpath();
  SetWithOrigins(origins);
  ResetPolyline(count_);
  if (count_ == 0) return;
  const PathCommand& first = commands_[0];
  AddPolylinePoint(first.x, first.y, first.weight, 0, 0, true);
  float x = first.x, y = first.y, w = first.weight;
  float start_x = x, start_y = y, start_w = w;
  int stored = 0;
  for (int i = 0; i < count_; ++i) {
    PathCommand& c = commands_[i];
    int end = -1;
    // Command 0 is a move, since Begin turns a first drawing call into one, and its point is
    // already stored above.
    switch (i == 0 ? -1 : c.Kind()) {
      case -1:
        end = 0;
        break;
      case kPathMove:
        end = AddPolylinePoint(c.x, c.y, c.weight, i, 0, true);
        start_x = x = c.x, start_y = y = c.y, start_w = w = c.weight;
        break;
      case kPathLine:
        end = AddPolylinePoint(c.x, c.y, c.weight, i, 1, false);
        x = c.x, y = c.y, w = c.weight;
        break;
      case kPathCubic:
        FlattenCubic(x, y, c.sx, c.sy, c.x, c.y, c.tx, c.ty, w, c.weight, kMaxLevels, threshold, i, 0, 1);
        end = AddPolylinePoint(c.x, c.y, c.weight, i, 1, false);
        x = c.x, y = c.y, w = c.weight;
        break;
      case kPathQuadHead: {
        const int n = c.chain_count;
        float ax = x, ay = y, aw = w;
        // Pieces meet halfway between neighbouring control points: from (0, 0) with controls (2,
        // 4) and (6, 4) and end (8, 0), the first piece ends at (4, 4). Piece k is tagged with
        // command i + k, and ChainHead and PieceOf rely on that numbering.
        for (int k = 0; k < n && i + 1 + k < count_; ++k) {
          const PathCommand& control = commands_[i + 1 + k];
          const bool last = k == n - 1;
          const PathCommand* next = last ? nullptr : &commands_[i + 2 + k];
          const float bx = last ? c.x : (control.x + next->x) / 2, by = last ? c.y : (control.y + next->y) / 2;
          const float bw = last ? c.weight : (control.weight + next->weight) / 2;
          FlattenQuadratic(ax, ay, control.x, control.y, bx, by, aw, control.weight, bw, kMaxLevels, threshold,
                           i + k, 0, 1);
          if (!last) AddPolylinePoint(bx, by, bw, i + k, 1, false);
          ax = bx, ay = by, aw = bw;
        }
        end = AddPolylinePoint(c.x, c.y, c.weight, n > 0 ? i + n - 1 : i, 1, false);
        x = c.x, y = c.y, w = c.weight;
        i += n;
        break;
      }
      case kPathArc:
        SampleArc(x, y, w, c, i);
        end = AddPolylinePoint(c.x, c.y, c.weight, i, 1, false);
        x = c.x, y = c.y, w = c.weight;
        break;
      case kPathClose:
        end = AddPolylinePoint(start_x, start_y, start_w, i, 1, false);
        x = start_x, y = start_y, w = start_w;
        break;
      case kPathForcedPoint:
        end = AddForcedPolylinePoint();
        break;
      default:
        continue;
    }
    // A command whose end repeats the last point takes that point's index. With origins on, the
    // indices from the plain flattening are left alone.
    if (!origins) c.polyline_end = end >= 0 ? end : stored;
    if (end >= 0) stored = end;
  }
}

// Splits the Hermite curve at its midpoint until it is flat enough. A flat piece adds nothing, as
// its ends belong to the callers; going left half, midpoint, right half keeps the points in
// parameter order. Eight levels allow at most 255 inner points.
void CFloatPath::FlattenCubic(float px, float py, float sx, float sy, float qx, float qy, float tx, float ty, float pw,
                              float qw, int levels, float threshold, int command, float t0, float t1) {
  const float dx = qx - px, dy = qy - py;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Dividing by a tiny chord would be unsteady, so the squared tangent lengths are then compared
  // with the threshold instead.
  if (d >= 0.01f) {
    if (std::fabs(dx * sy - dy * sx) / d < threshold && std::fabs(dx * ty - dy * tx) / d < threshold) return;
  } else if (sx * sx + sy * sy < threshold && tx * tx + ty * ty < threshold) {
    return;
  }
  if (levels < 1) return;
  // Each half covers half the parameter range, so its tangents are halved. From (0, 0) to (4, 0)
  // with tangents (0, 8) and (0, -8), the midpoint is (2, 2) and its halved tangent (3, 0).
  const float mx = (px + qx) / 2 + (sx - tx) / 8, my = (py + qy) / 2 + (sy - ty) / 8;
  const float nx = 0.75f * dx - (sx + tx) / 8, ny = 0.75f * dy - (sy + ty) / 8;
  const float mw = (pw + qw) / 2, tm = (t0 + t1) / 2;
  FlattenCubic(px, py, sx / 2, sy / 2, mx, my, nx, ny, pw, mw, levels - 1, threshold, command, t0, tm);
  AddPolylinePoint(mx, my, mw, command, tm, false);
  FlattenCubic(mx, my, nx, ny, qx, qy, tx / 2, ty / 2, mw, qw, levels - 1, threshold, command, tm, t1);
}

void CFloatPath::FlattenQuadratic(float ax, float ay, float cx, float cy, float bx, float by, float wa, float wc,
                                  float wb, int levels, float threshold, int command, float t0, float t1) {
  // The cross product is twice the area of the control triangle, so the threshold acts on an area
  // here: (0, 0), (2, 2), (4, 0) give 8, and each half after a split gives 1.
  if (levels <= 0 || std::fabs((ax - cx) * (by - cy) - (bx - cx) * (ay - cy)) < threshold) return;
  const float mx = (ax + bx + 2 * cx) / 4, my = (ay + by + 2 * cy) / 4, mw = (wa + wb + 2 * wc) / 4;
  const float tm = (t0 + t1) / 2;
  FlattenQuadratic(ax, ay, (ax + cx) / 2, (ay + cy) / 2, mx, my, wa, (wa + wc) / 2, mw, levels - 1, threshold,
                   command, t0, tm);
  AddPolylinePoint(mx, my, mw, command, tm, false);
  FlattenQuadratic(mx, my, (cx + bx) / 2, (cy + by) / 2, bx, by, mw, (wc + wb) / 2, wb, levels - 1, threshold,
                   command, tm, t1);
}

void ArcAngles(float x0, float y0, float x1, float y1, float rx, float ry, float angle, bool large_arc, bool sweep,
               bool limit_chord, double* start, double* end, double* cx, double* cy) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = x1 - x0, dy = y1 - y0;
  // In the ellipse's own axes, divided by its radii, the ellipse is a unit circle, and the centre
  // lies at distance k from the chord's midpoint, square to the chord.
  const double ux = (c * dx + s * dy) / rx, uy = (c * dy - s * dx) / ry;
  double sq = ux * ux + uy * uy;
  if (limit_chord && sq > 4) sq = 4;
  const double k = std::sqrt(std::fmax(0.0, 1 - sq / 4)), chord = std::sqrt(sq);
  double ox = chord > 0 ? uy * k / chord : 0, oy = chord > 0 ? -ux * k / chord : 0;
  double a0 = AngleOf(-ux / 2 - ox, -uy / 2 - oy);
  double a1 = AngleOf(ux / 2 - ox, uy / 2 - oy);
  if (large_arc == sweep) {
    // Takes the mirrored centre, from which the start lies opposite the old end and the end
    // opposite the old start. On the unit circle from (1, 0) to (0, 1), the centre moves from (1,
    // 1) to (0, 0) and the angles 4.712 and 3.142 become about 0 and 1.571.
    ox = -ox, oy = -oy;
    const double old_start = a0;
    a0 = a1 + kPi;
    a1 = old_start + kPi;
    if (a0 >= kTwoPi) a0 -= kTwoPi;
    if (a1 >= kTwoPi) a1 -= kTwoPi;
  }
  *start = a0;
  *end = a1;
  const double mx = (x0 + x1) / 2.0, my = (y0 + y1) / 2.0;
  *cx = mx + c * ox * rx - s * oy * ry;
  *cy = my + s * ox * rx + c * oy * ry;
}

void CFloatPath::SampleArc(float x0, float y0, float w0, const PathCommand& arc, int command) {
  // With no samples only the caller's end point is added, so an arc with a near-zero radius
  // becomes a line.
  if (arc.rx <= 1e-4f || arc.ry <= 1e-4f) return;
  double a = 0, end = 0, cx = 0, cy = 0;
  ArcAngles(x0, y0, arc.x, arc.y, arc.rx, arc.ry, arc.angle, arc.large_arc, arc.sweep, true, &a, &end, &cx, &cy);
  const double c = std::cos(arc.angle), s = std::sin(arc.angle);
  const double step = arc.sweep ? -0.1 : 0.1;
  if (arc.sweep && end > a) a += kTwoPi;
  if (!arc.sweep && end < a) a -= kTwoPi;
  // Both ends are left out: a quarter from 0 to 1.571 gives 15 samples, 0.1 to 1.5. The fraction f
  // blends the weights and is the parameter that WriteRun later reads.
  for (double theta = a + step; arc.sweep ? theta > end : theta < end; theta += step) {
    const double f = (theta - a) / (end - a);
    const double ex = arc.rx * std::cos(theta), ey = arc.ry * std::sin(theta);
    AddPolylinePoint(static_cast<float>(cx + c * ex - s * ey), static_cast<float>(cy + s * ex + c * ey),
                     static_cast<float>(w0 + f * (arc.weight - w0)), command, static_cast<float>(f), false);
  }
}
