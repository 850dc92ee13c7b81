// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/pen_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/objects/geometry.h"
#include "vexport/view/primitives.h"

namespace vexport::view {

namespace {

// Lengths alternate between drawn and skipped pieces, the first one drawn.
struct DashPattern {
  // How many entries of lengths are in use. It is even in each pattern, so wrapping round goes
  // from a gap to a drawn piece.
  int32_t count;
  std::array<int32_t, 10> lengths;
};
// Indexed by the line kind. A first length above 1000 marks the solid line; the other lengths are
// multiples of half the line width.
constexpr DashPattern kDashes[5] = {{2, {10000, 0}}, {2, {4, 4}}, {2, {6, 6}}, {4, {8, 8, 4, 8}}, {6, {8, 6, 4, 6, 4, 8}}};
constexpr int32_t kNoLine = 99;

struct Vec {
  double x, y;
};

POINT Along(POINT a, Vec u, double distance) {
  // The offset is cut towards zero to whole units, so a distance of 2.9 along x moves the point by
  // 2.
  return {a.x + static_cast<LONG>(u.x * distance), a.y + static_cast<LONG>(u.y * distance)};
}

double Distance(POINT a, POINT b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

Vec Unit(POINT a, POINT b) {
  const double l = Distance(a, b);
  // The points must differ, or this divides by zero. Joint and the line ends test for that; Walk
  // relies on DrawPenPolyline having removed duplicates.
  return {(b.x - a.x) / l, (b.y - a.y) / l};
}

// Walks a path laying the dash pattern along it and paints the drawn pieces.
class PenWalk {
 public:
  // Keeps a reference to the pattern, which must outlive the walk. Lines with a half width of 1 or
  // less are plain strokes and get no corner patches.
  PenWalk(HDC dc, const DashPattern& dashes, int32_t half_width, bool patch_joints)
      : dc_(dc), dashes_(dashes), b_(half_width), patch_(patch_joints && half_width > 1) {}

  void Walk(const std::vector<POINT>& p, bool closed) {
    // What remains of the current piece is carried from segment to segment, so dashes bend round
    // corners. With lengths {4, 4} in pixels, a segment of 10 draws 0-4, skips 4-8 and draws 8-10;
    // the next segment then starts with the 2 still owed.
    double left = PieceLength(0);
    for (size_t k = 0; k + 1 < p.size(); ++k) {
      const POINT a = p[k], e = p[k + 1];
      const double length = Distance(a, e);
      const Vec u = Unit(a, e);
      double at = 0;
      // A solid line has an infinite first piece, so this loop is never entered and each segment
      // is painted whole below.
      while (length - at >= left) {
        if (Drawn()) Piece(Along(a, u, at), Along(a, u, at + left), u);
        at += left;
        phase_ = (phase_ + 1) % dashes_.count;
        left = PieceLength(phase_);
      }
      if (at < length && Drawn()) {
        // The piece turns round the vertex: the part up to it now, the rest on the next segment.
        Piece(Along(a, u, at), e, u);
        const bool has_next = k + 2 < p.size() || closed;
        // In a closed path the last point equals the first, so the segment after it leads to p[1].
        // A drawn stub of 5 pixels or less before the corner gets no patch.
        if (has_next && Distance(e, Along(a, u, at)) > 5) Joint(a, e, k + 2 < p.size() ? p[k + 2] : p[1]);
      }
      left -= length - at;
    }
  }

 private:
  bool Drawn() const { return phase_ % 2 == 0; }
  double PieceLength(int32_t i) const {
    // The 0 for other phases is never used, because an infinite piece doesn't run out. Dashed
    // patterns have no zero length, so the loop in Walk always advances.
    if (dashes_.lengths[0] > 1000) return i == 0 ? std::numeric_limits<double>::infinity() : 0;
    // With a half width of 3, the lengths {4, 4} become 12 drawn and 12 skipped; with 0 they count
    // pixels directly.
    const double length = b_ == 0 ? dashes_.lengths[i] : double(b_) * dashes_.lengths[i];
    return b_ == 1 && i % 2 == 1 ? 2 * length : length;  // thin dashes: doubled gaps
  }
  Vec Offset(Vec u) const {
    if (u.x == 0 || u.y == 0) return {-u.y * (b_ - 1), u.x * (b_ - 1)};  // exactly b - 1 across
    // Perpendicular to the direction: for u = (0.6, 0.8) and a half width of 5 this is (-4, 3).
    return {-u.y * b_, u.x * b_};
  }
  static POINT Plus(POINT p, Vec o) { return {p.x + static_cast<LONG>(o.x), p.y + static_cast<LONG>(o.y)}; }
  static POINT Minus(POINT p, Vec o) { return {p.x - static_cast<LONG>(o.x), p.y - static_cast<LONG>(o.y)}; }

  void Piece(POINT from, POINT to, Vec u) const {
    if (b_ <= 1) {
      // Drawn from the far end back, because LineTo leaves out its end point: the pixel at to is
      // painted and the one at from is not.
      MoveToEx(dc_, to.x, to.y, nullptr);
      LineTo(dc_, from.x, from.y);
      return;
    }
    const Vec o = Offset(u);
    const POINT quad[4] = {Plus(from, o), Plus(to, o), Minus(to, o), Minus(from, o)};
    FillQuad(dc_, quad);
  }
  // Closes the outer side of the corner at v between the segments a-v and v-c: to the crossing
  // of the two offset edges when it lies near both, else straight across.
  void Joint(POINT a, POINT v, POINT c) const {
    if (!patch_ || (v.x == c.x && v.y == c.y)) return;
    const Vec u1 = Unit(a, v), u2 = Unit(v, c);
    // The cross product gives the side of the turn. Zero means straight on or straight back, where
    // there is no outer wedge to fill.
    const double turn = u1.x * u2.y - u1.y * u2.x;
    if (turn == 0) return;
    Vec o1 = Offset(u1), o2 = Offset(u2);
    // With y growing downwards and b_ = 5, going right and then down gives turn = 1. The flipped
    // offsets are (0, -4) and (4, 0), and the edges cross at v + (4, -4), 4 from both ends and
    // within the reach of 7.5.
    if (turn > 0) o1 = {-o1.x, -o1.y}, o2 = {-o2.x, -o2.y};  // the outer side is the other one
    const POINT e1 = Plus(v, o1), e2 = Plus(v, o2);
    POINT cross;
    objects::geoIntersectLines(Plus(a, o1), e1, e2, Plus(c, o2), &cross);
    const double reach = 1.5 * b_;
    // At a sharp corner the edges cross far away and would make a long spike; the limit sends that
    // case to the triangle.
    if (cross.x != objects::kNoPoint && Distance(cross, e1) <= reach && Distance(cross, e2) <= reach) {
      const POINT quad[4] = {v, e1, cross, e2};
      FillQuad(dc_, quad);
    } else {
      const POINT triangle[3] = {v, e1, e2};
      FillTriangle(dc_, triangle);
    }
  }

  HDC dc_;
  const DashPattern& dashes_;
  int32_t b_;
  bool patch_;
  // Walk starts with the length of piece 0 and doesn't reset this, so each path needs a new
  // PenWalk.
  int32_t phase_ = 0;
};

}  // namespace

void DrawPenPolyline(HDC dc, const POINT* points, int32_t count, int32_t kind, COLORREF colour, int32_t width,
                     bool no_joint_patches, bool solid_as_polyline) {
  if (kind == kNoLine || kind < 0 || kind > 4 || count <= 0) return;
  std::vector<POINT> p(points, points + count);
  // Equal neighbours would have no direction in the walk.
  p.resize(static_cast<size_t>(RemoveDuplicatePoints(p.data(), count)));
  const int32_t b = width / 2;
  const DashPattern& dashes = kDashes[kind];
  const bool solid = dashes.lengths[0] > 1000;
  if (solid && solid_as_polyline) {
    // From b = 5 up the pen is as wide as the span Offset gives level and upright pieces: a width
    // of 20 gives b = 10 and a pen of 18.
    const HPEN pen = CreatePen(PS_SOLID, b < 5 ? b : 2 * b - 2, colour);
    const HGDIOBJ previous = SelectObject(dc, pen);
    Polyline(dc, p.data(), static_cast<int>(p.size()));
    SelectObject(dc, previous);
    DeleteObject(pen);
    return;
  }
  if (p.size() < 2) return;
  const bool closed = solid && p.front().x == p.back().x && p.front().y == p.back().y;

  const HPEN pen = CreatePen(PS_SOLID, 0, colour);
  const HBRUSH brush = CreateSolidBrush(colour);
  // Wide pieces are filled shapes, and an outline would thicken them; thin ones are drawn with the
  // pen itself.
  const HGDIOBJ previous_pen = SelectObject(dc, b > 1 ? GetStockObject(NULL_PEN) : pen);
  const HGDIOBJ previous_brush = SelectObject(dc, brush);
  PenWalk(dc, dashes, b, !no_joint_patches).Walk(p, closed);
  // Both must leave the DC before they can be deleted.
  SelectObject(dc, previous_brush);
  SelectObject(dc, previous_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void DrawLineWithEnds(HDC dc, const POINT* points, int32_t count, const CPenStyle& pen, const CScrMapper* mapper,
                      POINT first, POINT second, POINT next_to_last, POINT last, int32_t selector) {
  const int32_t kind = pen.GetType();
  if (kind == kNoLine || count < 2) return;
  const int32_t width = pen.GetParamA();
  const int32_t start_kind = pen.GetParamC(), end_kind = pen.GetParamB();
  const COLORREF colour = pen.GetColor().GetRGB(selector);
  // The ends' width: the pen's in pixels and a little more (635 units: a quarter millimetre at
  // the pack's resolution); without a mapper the width already counts pixels.
  const int32_t end_width = mapper ? mapper->absDBtoVWx(width + 635) : width;

  std::vector<POINT> line(points, points + count);
  auto end = [&](POINT tip, POINT from, POINT towards, int32_t end_kind_here, bool at_start) {
    // Without a direction the end can't be oriented, so it is skipped and the line keeps its
    // length.
    if (from.x == towards.x && from.y == towards.y) return;
    const POINT inner = Along(tip, Unit(from, towards), 100);
    // The line is cut back to this inset, so that the stroke doesn't run on under the end shape to
    // its tip.
    const POINT inset = GetLineEndInset(tip, inner, end_kind_here, end_width, mapper);
    std::vector<POINT> shortened(line.size());
    const int32_t n = objects::geoShortenPolyline(line.data(), static_cast<int32_t>(line.size()), inset, at_start,
                                                  shortened.data());
    shortened.resize(static_cast<size_t>(n));
    line = std::move(shortened);
    DrawLineEnd(dc, tip, inner, end_kind_here, end_width, colour, mapper, nullptr);
  };
  end(points[0], first, second, start_kind, true);
  // Works on the line already shortened at its start, while the tip still comes from the original
  // points.
  end(points[count - 1], last, next_to_last, end_kind, false);
  const int32_t line_width = mapper ? mapper->absDBtoVWx(width) : width;
  DrawPenPolyline(dc, line.data(), static_cast<int32_t>(line.size()), kind, colour, line_width, true, false);
}

}  // namespace vexport::view
