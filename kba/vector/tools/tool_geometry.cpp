// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/tool_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "kba/orv_document.h"
#include "kba/vector/engine/engine_state.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/model/mapper.h"
#include "platform/ui/cursor.h"
#include "platform/win/resource.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

// Does the plane arithmetic behind frame dragging, corner rounding and snapping, and keeps no
// state between calls. ResizeFrame sends a handle to MoveSide or MoveCorner, which work out new
// corners apart from the caller's array and store them once the resulting quad proves convex; a
// free corner that fails is projected instead. Moves that keep the sides' directions rest on
// Crossing, which marks a missing crossing with kNoPoint. SnapConstrainedPoint runs SnapAngle15,
// the document's snap and AlongDirection in that order, each working on the result of the one
// before.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

using Wide = __int128;

ToolPoint64 Wide64(POINT p) { return {p.x, p.y}; }
// kNoPoint fits in 32 bits, so it survives the way to 64 bits and back and can be tested on either
// side.
POINT Narrow(ToolPoint64 p) { return {static_cast<LONG>(p.x), static_cast<LONG>(p.y)}; }
bool Same(ToolPoint64 a, ToolPoint64 b) { return a.x == b.x && a.y == b.y; }
bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// The middle as the centre is found from it: each half truncated on its own.
POINT HalvesMiddle(POINT a, POINT b) { return {a.x / 2 + b.x / 2, a.y / 2 + b.y / 2}; }

// Crosses the two lines that join the middles of opposite sides. For (0,0), (100,0), (100,50),
// (0,50) these run from (50,0) to (50,50) and from (100,25) to (0,25), which gives (50,25).
// Without a crossing the result is kNoPoint, not the initial zero.
POINT FrameCentre(const POINT f[4]) {
  POINT centre{};
  SegmentIntersection(HalvesMiddle(f[0], f[1]), HalvesMiddle(f[2], f[3]), HalvesMiddle(f[1], f[2]),
                      HalvesMiddle(f[3], f[0]), &centre);
  return centre;
}

// The crossing's share of the way from b1 to b2, or false for parallel or degenerate lines.
bool CrossingShare(ToolPoint64 a1, ToolPoint64 a2, ToolPoint64 b1, ToolPoint64 b2, double* t) {
  // The cross product of the two directions, zero when they are parallel. The products of 64-bit
  // differences need the 128-bit type.
  const Wide den = Wide(a2.y - a1.y) * (b2.x - b1.x) - Wide(b2.y - b1.y) * (a2.x - a1.x);
  if (den == 0) return false;
  const Wide num = Wide(b1.y - a1.y) * (a2.x - a1.x) - Wide(b1.x - a1.x) * (a2.y - a1.y);
  *t = static_cast<double>(num) / static_cast<double>(den);
  return true;
}

// Steps 1 to 4 of the intersection on 64-bit points; false when there is no crossing.
bool Crossing(ToolPoint64 a1, ToolPoint64 a2, ToolPoint64 b1, ToolPoint64 b2, ToolPoint64* out) {
  // Shared ends are returned exactly, with no rounding. The test comes before the one for
  // degenerate lines, so a line of no length still has a crossing when its point is an end of the
  // other line.
  if (Same(a1, b1) || Same(a1, b2)) {
    *out = a1;
    return true;
  }
  if (Same(a2, b1) || Same(a2, b2)) {
    *out = a2;
    return true;
  }
  double t = 0;
  if (Same(a1, a2) || Same(b1, b2) || !CrossingShare(a1, a2, b1, b2, &t)) {
    *out = Wide64(kNoPoint);
    return false;
  }
  *out = {b1.x + static_cast<int64_t>(static_cast<double>(b2.x - b1.x) * t),
          b1.y + static_cast<int64_t>(static_cast<double>(b2.y - b1.y) * t)};
  return true;
}

bool Between(LONG v, LONG a, LONG b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Tries one or two replaced corners on a copy, so a rejected change leaves the frame as it was. A
// negative `other` means that only one corner is replaced.
bool ConvexWith(const POINT f[4], int index, POINT replaced, int other = -1, POINT other_point = {}) {
  POINT q[4] = {f[0], f[1], f[2], f[3]};
  q[index] = replaced;
  if (other >= 0) q[other] = other_point;
  return IsConvexQuad(q[0], q[1], q[2], q[3]) != 0;
}

// Shifts side a-b so that its middle lands on the pointer. Unless free, only the shift across the
// side counts: with (0,0), (100,0), (100,50), (0,50), side 1-2 and pointer (120,40), the ends go
// to (120,15) and (120,65) and then slide along their neighbouring sides to (120,0) and (120,50).
void MoveSide(POINT f[4], int a, int b, POINT pointer, bool free) {
  const POINT middle = HalvesMiddle(f[a], f[b]);
  const POINT d{middle.x - pointer.x, middle.y - pointer.y};
  if (d.x == 0 && d.y == 0) return;
  POINT na{f[a].x - d.x, f[a].y - d.y};
  POINT nb{f[b].x - d.x, f[b].y - d.y};
  if (!free) {
    // The moved side's ends slide along the sides that meet it.
    const int before_a = (a + 3) % 4;
    const int after_b = (b + 1) % 4;
    ToolPoint64 ca{}, cb{};
    LineIntersection64(Wide64(na), Wide64(nb), Wide64(f[a]), Wide64(f[before_a]), &ca);
    LineIntersection64(Wide64(na), Wide64(nb), Wide64(f[b]), Wide64(f[after_b]), &cb);
    // A moved side parallel to one that meets it has no new corner there, so the frame stays
    // unchanged.
    if (Same(ca, Wide64(kNoPoint)) || Same(cb, Wide64(kNoPoint))) return;
    na = Narrow(ca);
    nb = Narrow(cb);
  }
  // Both ends are tested together, since a quad with only one of them moved is never stored.
  if (!ConvexWith(f, a, na, b, nb)) return;
  f[a] = na;
  f[b] = nb;
}

double SquaredDistance(POINT a, POINT b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// A free corner that would make the frame concave stops on the line between its neighbours,
// within the box they span.
void ProjectCorner(POINT f[4], int c, POINT pointer) {
  // The line's points, the corner that spans the box with the other, and where a tie goes, by
  // corner.
  struct Projection {
    int first, second, tie;
  };
  static constexpr Projection kProjections[4] = {{3, 1, 3}, {2, 0, 0}, {3, 1, 1}, {0, 2, 2}};
  const Projection& p = kProjections[c];
  POINT foot{};
  PerpendicularFoot(f[p.first], f[p.second], pointer, &foot);
  const POINT box_a = (f[p.first].x == 0 && f[p.first].y == 0) ? f[p.second] : f[p.first];
  const POINT box_b = f[p.second];
  if (Between(foot.x, box_a.x, box_b.x) && Between(foot.y, box_a.y, box_b.y)) {
    f[c] = foot;
    return;
  }
  // The foot lies outside the box, so the corner falls onto the nearer neighbour. The two corners
  // then coincide, and the next ResizeFrame call treats the frame as free.
  const double to_first = SquaredDistance(foot, f[p.first]);
  const double to_second = SquaredDistance(foot, f[p.second]);
  if (to_first == to_second) {
    f[c] = f[p.tie];
  } else {
    f[c] = to_first < to_second ? f[p.first] : f[p.second];
  }
}

// The opposite corner `o` stays put. Unless free, the two sides at the dragged corner are carried
// along parallel to themselves and crossed with the two sides at `o`. In the frame (0,0), (100,0),
// (100,50), (0,50), dragging corner 0 to (-10,-20) gives (-10,-20), (100,-20), (100,50), (-10,50).
void MoveCorner(POINT f[4], int c, POINT pointer, bool free) {
  const int n1 = (c + 3) % 4;
  const int n2 = (c + 1) % 4;
  const int o = (c + 2) % 4;
  if (free) {
    if (ConvexWith(f, c, pointer)) {
      f[c] = pointer;
    } else {
      ProjectCorner(f, c, pointer);
    }
    return;
  }
  const ToolPoint64 d{static_cast<int64_t>(pointer.x) - f[c].x, static_cast<int64_t>(pointer.y) - f[c].y};
  const auto moved = [&](int i) { return ToolPoint64{f[i].x + d.x, f[i].y + d.y}; };
  ToolPoint64 new_n1{}, new_n2{};
  LineIntersection64(moved(c), moved(n1), Wide64(f[o]), Wide64(f[n1]), &new_n1);
  LineIntersection64(moved(c), moved(n2), Wide64(f[o]), Wide64(f[n2]), &new_n2);
  // The test needs the corners in order round the frame: opposite, previous, dragged, next. It
  // runs on the 64-bit crossings, before they are narrowed.
  if (!IsConvexQuad64(Wide64(f[o]), new_n1, Wide64(pointer), new_n2)) return;
  f[c] = pointer;
  f[n1] = Narrow(new_n1);
  f[n2] = Narrow(new_n2);
}

// Compares the signs of the turns at the four corners. A zero turn fits either sign, so quads with
// corners in line or on top of each other count as convex. For (0,0), (10,0), (2,2), (0,10) the
// first turn is 20 and the second -60, so the result is 0.
template <typename Point, typename Product>
int Convex(Point a, Point b, Point c, Point d) {
  const auto cross = [](Point p, Point q, Point r) {
    return Product(q.x - p.x) * (r.y - q.y) - Product(q.y - p.y) * (r.x - q.x);
  };
  const Product z[4] = {cross(a, b, c), cross(b, c, d), cross(c, d, a), cross(d, a, b)};
  const bool none_negative = z[0] >= 0 && z[1] >= 0 && z[2] >= 0 && z[3] >= 0;
  const bool none_positive = z[0] <= 0 && z[1] <= 0 && z[2] <= 0 && z[3] <= 0;
  return none_negative || none_positive ? 1 : 0;
}

double Length(POINT a, POINT b) { return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y); }

bool WithinWidenedBox(POINT p, POINT a, POINT b, LONG margin) {
  return p.x >= std::min(a.x, b.x) - margin && p.x <= std::max(a.x, b.x) + margin &&
         p.y >= std::min(a.y, b.y) - margin && p.y <= std::max(a.y, b.y) + margin;
}

// The constrained point moved along its 15-degree direction by the snap's pull (dx, dy) toward
// the snapped point s; `sideways` tells that the pull is mostly across the direction's y axis.
POINT AlongDirection(int angle, POINT origin, POINT out, POINT s, bool sideways) {
  const LONG dx = s.x - out.x, dy = s.y - out.y;
  // With y pointing down, 45 degrees runs along (1,-1) and 135 along (1,1) up to sign, so a step
  // on one axis fixes the other. At 45 degrees, a sideways pull of (3,0) from (100,100) gives
  // (103,97).
  switch (angle) {
    case 0:
    case 180: return {out.x + dx, out.y};
    case 90:
    case 270: return {out.x, out.y + dy};
    case 45:
    case 225: return sideways ? POINT{out.x + dx, out.y - dx} : POINT{out.x - dy, out.y + dy};
    case 135:
    case 315: return sideways ? POINT{out.x + dx, out.y + dx} : POINT{out.x + dy, out.y + dy};
    default: break;
  }
  // For the other angles the line from the origin through `out` is followed to the snapped point's
  // y when sideways, otherwise to its x. With origin (0,0), `out` (200,-115) and s.x 210, y is
  // -120.75, cut to -120. The equality tests guard the divisions.
  const double ox = static_cast<double>(out.x) - origin.x, oy = static_cast<double>(out.y) - origin.y;
  if (sideways) {
    if (out.y == origin.y) return s;
    return {static_cast<LONG>(ox * (static_cast<double>(s.y) - origin.y) / oy + origin.x), s.y};
  }
  if (out.x == origin.x) return s;
  return {s.x, static_cast<LONG>(oy / ox * (static_cast<double>(s.x) - origin.x) + origin.y)};
}

}  // namespace

POINT FrameHandlePoint(const POINT f[4], int handle) {
  // Halves the sum, unlike HalvesMiddle: ends 1 and 3 give 2 here but 0 + 1 = 1 there, so the two
  // middles can differ by a unit.
  const auto middle = [&](int a, int b) { return POINT{(f[a].x + f[b].x) / 2, (f[a].y + f[b].y) / 2}; };
  switch (handle) {
    case 1: return f[0];
    case 2: return middle(0, 1);
    case 3: return f[1];
    case 4: return middle(1, 2);
    case 5: return f[2];
    case 6: return middle(2, 3);
    case 7: return f[3];
    case 8: return middle(3, 0);
    case 9: return FrameCentre(f);
    default: return POINT{0, 0};
  }
}

int HitTestFrameHandle(const POINT f[4], POINT at) {
  // The first match wins. On a frame so small that the handles overlap, corners beat the centre,
  // and the centre beats the side middles.
  for (int handle : {5, 1, 3, 7, 9, 4, 6, 8, 2}) {
    const POINT p = FrameHandlePoint(f, handle);
    if (std::abs(at.x - p.x) <= 5 && std::abs(at.y - p.y) <= 5) return handle;
  }
  return 0;
}

int CornerToHandle(int corner) { return corner >= 1 && corner <= 4 ? 2 * corner - 1 : 0; }

void ResizeFrame(POINT f[4], int handle, POINT pointer, bool free) {
  if (handle == 9) {
    const POINT centre = FrameCentre(f);
    // The centre was taken before the loop, so all corners move by one offset and the shape is
    // kept.
    for (int i = 0; i < 4; ++i) f[i] = {f[i].x + pointer.x - centre.x, f[i].y + pointer.y - centre.y};
    return;
  }
  // Two corners at one point leave a side without a direction to keep, so such a frame is always
  // changed freely.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (Same(f[i], f[j])) free = true;
  if (handle == 2 || handle == 4 || handle == 6 || handle == 8) {
    // The side starts at corner handle / 2 - 1: handle 8 gives corner 3 and, wrapping round,
    // corner 0.
    const int a = handle / 2 - 1;
    MoveSide(f, a, (a + 1) % 4, pointer, free);
  } else if (handle == 1 || handle == 3 || handle == 5 || handle == 7) {
    MoveCorner(f, handle / 2, pointer, free);
  }
}

POINT RoundedCornerHandle(const POINT f[4], int handle, POINT pointer, float* ratio) {
  *ratio = 0;
  if (handle < 0 || handle > 7) return pointer;
  // Handle 5 lies on the side from f[2] to f[3] and, being odd, belongs to the corner f[3].
  const POINT start = f[handle / 2], end = f[(handle / 2 + 1) % 4];
  const POINT corner = handle % 2 == 0 ? start : end, other = handle % 2 == 0 ? end : start;
  double shortest = Length(f[3], f[0]);
  for (int i = 0; i < 3; ++i) shortest = std::min(shortest, Length(f[i], f[i + 1]));
  // A frame with a side of no length has no room for a rounding.
  if (shortest == 0) return corner;
  POINT foot{};
  ToLine(start, end, pointer, foot);
  if (!WithinWidenedBox(foot, start, end, 2)) return corner;
  *ratio = static_cast<float>(2 * Length(foot, corner) / shortest);
  // With a shortest side of 100, a foot 30 from the corner gives 0.6. A foot 70 away gives 1.4, so
  // the ratio is cut to 1 and the handle is put 50 from the corner. That distance is passed as a
  // share of this side, whose length cannot be zero here.
  if (*ratio <= 1) return foot;
  *ratio = 1;
  return DilateLine(corner, other, shortest / (2 * Length(corner, other)));
}

int SnapAngle15(POINT centre, POINT* point) {
  const double distance = std::hypot(static_cast<double>(point->x) - centre.x, static_cast<double>(point->y) - centre.y);
  // Worked on the clockwise angle, brought into 90 to 450 so that the remainder below is never
  // negative. From (0,0), the point (100,-60) lies at 30.96 degrees, so clockwise is 329.04; 329
  // leaves 14 and rises to 330, the angle becomes 30 and the point (100,-58).
  double clockwise = 360 - AngleDegrees(centre, *point);
  while (clockwise < 90) clockwise += 360;
  while (clockwise >= 450) clockwise -= 360;
  int e = static_cast<int>(clockwise);
  const int rest = e % 15;
  e += rest >= 8 ? 15 - rest : -rest;
  // e can reach 450, which makes 360 - e negative: -90 becomes 270.
  const int a = ((360 - e) % 360 + 360) % 360;
  const double radians = static_cast<double>(static_cast<float>(a) / 180.0f) * kPi;
  point->x = centre.x + static_cast<LONG>(std::cos(radians) * distance);
  point->y = centre.y + static_cast<LONG>(-std::sin(radians) * distance);
  return a;
}

double RoundDegrees15(double degrees) {
  int whole = static_cast<int>(degrees);
  const int rest = whole % 15;
  whole -= rest;
  // The remainder has the sign of the angle, so both directions round alike: -8 goes to -15 and
  // comes out as 345, while 353 goes to 360 and comes out as 0.
  if (std::abs(rest) > 7) whole += rest > 0 ? 15 : -15;
  return static_cast<double>(((whole + 360) % 360 + 360) % 360);
}

double AngleDegrees(POINT a, POINT b) {
  if (Same(a, b)) return 0;
  double radians = std::atan2(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) + kPi / 2;
  // The quarter turn added above leaves a negative angle just when b lies right of and below a.
  // For b = a + (10,10) it is -45, which becomes 315.
  if (a.x < b.x && a.y < b.y) radians += 2 * kPi;
  return radians * kDegreesPerRadian;
}

void SnapConstrainedPoint(POINT origin, POINT point, POINT* out, bool constrain, IOrvDocument* document,
                          IOrvMapper* mapper, int32_t page) {
  *out = point;
  if (!constrain) {
    if (document->SnapPoint(mapper, page, &point, out, nullptr, 0) != S_OK) *out = point;
    return;
  }
  // The turn comes before the snap, so the document is asked about the constrained point and the
  // pull is measured from there.
  const int angle = SnapAngle15(origin, out);
  POINT snapped = *out;
  if (document->SnapPoint(mapper, page, out, &snapped, nullptr, 0) != S_OK) snapped = *out;
  const LONG dx = snapped.x - out->x, dy = snapped.y - out->y;
  // Compares x over y of the direction with x over y of the pull. The first two tests keep zero
  // out of the divisions.
  const bool sideways =
      dy == 0 || out->y == origin.y ||
      std::fabs(static_cast<float>(out->x - origin.x) / static_cast<float>(out->y - origin.y)) <
          std::fabs(static_cast<float>(dx) / static_cast<float>(dy));
  *out = AlongDirection(angle, origin, *out, snapped, sideways);
}

void PerpendicularFoot(POINT a, POINT b, POINT p, POINT* out) {
  if (a.x == b.x) {
    *out = {b.x, p.y};
    return;
  }
  if (a.y == b.y) {
    *out = {p.x, b.y};
    return;
  }
  // Neither difference is zero here, so the division by dy is defined. For a (0,0), b (10,10) and
  // p (10,0), y is 1000 / 200 = 5 and x is 5.
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double y = (a.y * dx * dx + (static_cast<double>(p.x) - a.x) * dx * dy + p.y * dy * dy) / (dx * dx + dy * dy);
  const double x = (y - a.y) * dx / dy + a.x;
  *out = {static_cast<LONG>(x), static_cast<LONG>(y)};
}

// `out` gets the crossing of the lines even when it lies off the segments and the result is 0;
// FrameCentre uses only `out`.
int SegmentIntersection(POINT a1, POINT a2, POINT b1, POINT b2, POINT* out) {
  ToolPoint64 crossing{};
  if (!Crossing(Wide64(a1), Wide64(a2), Wide64(b1), Wide64(b2), &crossing)) {
    *out = kNoPoint;
    return 0;
  }
  // A shared end lies on both segments.
  *out = Narrow(crossing);
  // The crossing is already on both lines, so testing it against each segment's box is enough.
  const bool on_a = Between(out->x, a1.x, a2.x) && Between(out->y, a1.y, a2.y);
  const bool on_b = Between(out->x, b1.x, b2.x) && Between(out->y, b1.y, b2.y);
  return on_a && on_b ? 1 : 0;
}

void LineIntersection64(ToolPoint64 a1, ToolPoint64 a2, ToolPoint64 b1, ToolPoint64 b2, ToolPoint64* out) {
  Crossing(a1, a2, b1, b2, out);
}

int IsConvexQuad(POINT a, POINT b, POINT c, POINT d) { return Convex<POINT, int64_t>(a, b, c, d); }

int IsConvexQuad64(ToolPoint64 a, ToolPoint64 b, ToolPoint64 c, ToolPoint64 d) {
  return Convex<ToolPoint64, Wide>(a, b, c, d);
}

int PointsNearInView(POINT p, POINT q, IOrvMapper* mapper, int tolerance) {
  const POINT document[2] = {p, q};
  POINT view[2]{};
  if (mapper->TransformPoints(document, view, 2, nullptr, nullptr, 0) != S_OK) return 0;
  // The axes are tested apart, so points 3 and 3 away are near at a tolerance of 3. A failed
  // transform counts as not near.
  return std::abs(view[0].x - view[1].x) <= tolerance && std::abs(view[0].y - view[1].y) <= tolerance ? 1 : 0;
}

void RefreshCursor() {
  POINT at{};
  if (!GetCursorPos(&at)) return;
  HWND window = WindowFromPoint(at);
  if (!window) return;
  // Repeats what the system does on a mouse move: the window names the part under the cursor, from
  // screen coordinates, and gets that answer back with WM_SETCURSOR.
  const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(hit, WM_MOUSEMOVE));
}

HCURSOR KvdToolCursor(uint32_t id) { return LoadCursorW(g_kvd_engine.resource_module, MAKEINTRESOURCEW(id)); }
