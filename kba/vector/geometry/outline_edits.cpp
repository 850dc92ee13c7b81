// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/outline_edits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kba/vector/geometry/point_geometry.h"

namespace {

// Edits polyline records whose points and kinds run in parallel: kinds[k] names the segment that
// leaves point k, and the last entry is an end mark. Extending and restarting copy into a new
// record through LineBuilder, while reversing, turning and sorting change the caller's arrays in
// place. A cubic spans four points, so walks over segments step by three for it and by one for a
// line. Splitting sorts first, because its two results are ranges of the sorted line array.
constexpr int kRestartReach = 100;

// To the nearest integer, halves upward: -279.5 gives -279 and -10 stays -10 (cutting v + 0.5
// toward zero would make it -9).
LONG Rounded(double v) { return static_cast<LONG>(std::floor(v + 0.5)); }

double Distance(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// A + (B - A)·g, rounded per coordinate.
POINT Along(const POINT& a, const POINT& b, double g) {
  return POINT{a.x + Rounded((static_cast<double>(b.x) - a.x) * g),
               a.y + Rounded((static_cast<double>(b.y) - a.y) * g)};
}

// A polyline under construction with room for `room` points.
struct LineBuilder {
  tagMEGAPLINE_RT line{};
  // Add does not check the room, so the caller must reserve enough. The builder has no destructor:
  // the arrays go to whoever takes `line`, and a caller that gives up must Delete them, as
  // RestartMEGAPLINE does.
  explicit LineBuilder(int32_t room, uint32_t flags) {
    line.points = new POINT[static_cast<size_t>(room)];
    line.kinds = new int32_t[static_cast<size_t>(room)];
    line.flags = flags;
  }
  void Add(const POINT& p, int32_t kind) {
    line.points[line.count] = p;
    line.kinds[line.count++] = kind;
  }
  void AddFrom(const tagMEGAPLINE_RT& from, int32_t first, int32_t last) {
    for (int32_t k = first; k <= last; ++k) Add(from.points[k], from.kinds[k]);
  }
};

// The amount by which an end is moved: negative amounts apply to straight end segments only.
int EndAmount(int amount, int32_t kind) { return amount >= 0 || kind == kKindLine ? amount : 0; }

// Needs at least two points, which mpplExtend checks. kinds[n - 2] is a line for a straight last
// segment; at the end of a cubic it is the second control point's kind.
tagMEGAPLINE_RT ExtendLine(const tagMEGAPLINE_RT& in, int start, int end) {
  const int32_t n = in.count;
  const int e = EndAmount(start, in.kinds[0]);
  const int d = EndAmount(end, in.kinds[n - 2]);
  LineBuilder out(n + 5, in.flags);
  int32_t first = 0;
  const double f0 = Distance(in.points[0], in.points[1]);
  if (e != 0 && f0 > 0) {
    // g is a fraction of the way from point 0 to point 1. With a length of 50, a start of 10 gives
    // -0.2, a point 10 units before the outline.
    const double g = e > 0 || e + f0 > 0 ? -e / f0 : 0;
    out.Add(Along(in.points[0], in.points[1], g), kKindLine);
    // A straight segment gets the new point in place of its old start. A cubic keeps its start,
    // and the new point puts a line in front of it.
    if (in.kinds[0] == kKindLine) first = 1;
  }
  out.AddFrom(in, first, n - 1);
  const double f1 = Distance(in.points[n - 2], in.points[n - 1]);
  if (d != 0 && f1 > 0) {
    // Measured from the second-last point: with a length of 50, an end of 10 gives 1.2, -10 gives
    // 0.8, and -50 or less gives 0, the second-last point itself.
    const double g = d > 0 ? d / f1 + 1 : (d + f1 > 0 ? 1 - std::abs(d) / f1 : 0);
    if (in.kinds[n - 2] == kKindLine) {
      out.line.points[out.line.count - 1] = Along(in.points[n - 2], in.points[n - 1], g);
    } else {
      // The curve's last point stops being the end mark and starts the added line, whose far end
      // then carries the mark.
      out.line.kinds[out.line.count - 1] = kKindLine;
      const POINT& c = in.points[n - 2];
      const POINT& q = in.points[n - 1];
      out.Add(POINT{c.x - Rounded((static_cast<double>(c.x) - q.x) * g),
                    c.y - Rounded((static_cast<double>(c.y) - q.y) * g)},
              kKindEnd);
    }
  }
  return out.line;
}

// Two indices close in, i stopping at an open line and j at a closed one, and the whole records
// are swapped. Open, closed, open, closed swaps 0 with 3; then i stops at 2 and j at 1, which ends
// the loop with 2 closed lines in front.
template <typename Record>
int SortClosedFirst(Record* mppl) {
  if (!mppl || mppl->count <= 0) return 0;
  const auto closed = [&](int32_t i) { return mppl->lines[i].flags != 0; };
  int total = 0;
  for (int32_t i = 0; i < mppl->count; ++i) total += closed(i) ? 1 : 0;
  if (mppl->count == 1 || total == mppl->count) return total;
  int32_t i = 0, j = mppl->count - 1;
  while (i < mppl->count && closed(i)) ++i;
  while (j >= 0 && !closed(j)) --j;
  while (i < j) {
    std::swap(mppl->lines[i], mppl->lines[j]);
    while (i < mppl->count && closed(i)) ++i;
    while (j >= 0 && !closed(j)) --j;
  }
  return total;
}

}  // namespace

tagMEGAPPLINE_RT* mpplExtend(const tagMEGAPPLINE_RT* mppl, int line, int start, int end) {
  if (!mppl) return nullptr;
  auto* out = new tagMEGAPPLINE_RT{new tagMEGAPLINE_RT[static_cast<size_t>(std::max(mppl->count, 1))](), mppl->count};
  for (int32_t i = 0; i < mppl->count; ++i) {
    const tagMEGAPLINE_RT& in = mppl->lines[i];
    // Closed polylines and those with fewer than two points are duplicated unchanged, even when
    // `line` names them.
    const bool chosen = (line == -1 || line == i) && !in.flags && in.count >= 2;
    if (chosen)
      out->lines[i] = ExtendLine(in, start, end);
    else
      DuplicateMEGAPLINE(&out->lines[i], &in);
  }
  return out;
}

void ReverseMegaPPLine(tagMEGAPPLINE_RT* mppl) {
  if (!mppl) return;
  for (int32_t i = 0; i < mppl->count; ++i) {
    tagMEGAPLINE_RT& line = mppl->lines[i];
    std::reverse(line.points, line.points + line.count);
    std::reverse(line.kinds, line.kinds + line.count);
    // A segment's kind sits at the point it leaves, which after reversal is its other end. Walking
    // back from the last point, `carried` hands each kind on to the start of the segment just
    // passed: curve, control 1, control 2, line, end becomes line, curve, control 1, control 2,
    // end.
    int32_t carried = kKindEnd;
    for (int32_t k = line.count - 1; k >= 0; --k) {
      const int32_t kind = line.kinds[k];
      if (kind == kKindLine || kind == kKindEnd) {
        line.kinds[k] = carried;
        carried = kKindLine;
      } else if (kind == kKindCubic) {
        line.kinds[k] = carried;
        if (k >= 2) {
          line.kinds[k - 1] = kKindCubicControl2;
          line.kinds[k - 2] = kKindCubicControl1;
          k -= 2;
        }
        carried = kKindCubic;
      }
    }
  }
}

void ReverseMEGAPLINE(tagMEGAPLINE_RT* line) {
  if (!line || line->count < 1) return;
  const int32_t n = line->count;
  std::reverse(line->points, line->points + n);
  // Mirrors the first n - 1 kinds; the end mark stays last.
  for (int32_t i = 0; i < n / 2; ++i) std::swap(line->kinds[i], line->kinds[n - 2 - i]);
  // Mirroring leaves a curve as control 2, control 1, curve, so its outer two kinds are put right
  // here.
  for (int32_t i = 2; i < n; ++i) {
    if (line->kinds[i] != kKindCubic) continue;
    line->kinds[i - 2] = kKindCubic;
    line->kinds[i] = kKindCubicControl2;
  }
}

int GetMEGAPLINEOrientation(const tagMEGAPLINE_RT* line) {
  if (!line || line->count < 1) return 0;
  double sum = 0;
  for (int32_t i = 0; i < line->count; ++i) {
    const POINT& a = line->points[i];
    const POINT& b = line->points[(i + 1) % line->count];
    // Control points count as corners like the others. The products are formed as doubles because
    // they can exceed a LONG. The square (0,0), (10,0), (10,10), (0,10) sums to 200 and so answers
    // -1.
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
  }
  return sum > 0 ? -1 : (sum < 0 ? 1 : 0);
}

void RotateMegaPPLine(tagMEGAPPLINE_RT* mppl, float angle, const POINT* centre) {
  if (!mppl || !centre) return;
  const double s = std::sin(angle), c = std::cos(angle);
  for (int32_t i = 0; i < mppl->count; ++i) {
    for (int32_t k = 0; k < mppl->lines[i].count; ++k) {
      POINT& p = mppl->lines[i].points[k];
      // Both offsets are taken before p is overwritten. A quarter turn moves a point 10 to the
      // right of the centre to one whose y is 10 less than the centre's. Each call rounds, so many
      // small turns drift more than one large turn.
      const double dx = static_cast<double>(p.x) - centre->x, dy = static_cast<double>(p.y) - centre->y;
      p = POINT{centre->x + Rounded(dy * s + dx * c), centre->y + Rounded(dy * c - dx * s)};
    }
  }
}

tagMEGAPLINE_RT* RestartMEGAPLINE(const tagMEGAPLINE_RT* line, const POINT* p) {
  if (!line || !p || !line->flags || line->count < 2) return nullptr;
  const int32_t n = line->count;
  LineBuilder out(n + 4, line->flags);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t kind = line->kinds[i];
    if ((kind != kKindLine && kind != kKindCubic) || !IsOnPoint(*p, line->points[i], kRestartReach)) continue;
    // The last point of a closed outline is taken to repeat the first, so it is dropped and the
    // new start is repeated instead. Five points restarted at 2 come out as 2, 3, 0, 1, 2.
    out.AddFrom(*line, i, n - 2);
    out.AddFrom(*line, 0, i - 1);
    out.Add(out.line.points[0], kKindEnd);
    return new tagMEGAPLINE_RT(out.line);
  }
  for (int32_t s = 0; s + 1 < n;) {
    const POINT* q = line->points + s;
    if (line->kinds[s] == kKindLine) {
      if (IsOnLine(q[0], q[1], *p, kRestartReach, nullptr)) {
        out.Add(*p, kKindLine);
        out.AddFrom(*line, s + 1, n - 2);
        out.AddFrom(*line, 0, s);
        out.Add(*p, kKindEnd);
        return new tagMEGAPLINE_RT(out.line);
      }
      ++s;
    } else if (line->kinds[s] == kKindCubic && s + 3 < n) {
      double t = 0;
      if (IsOnBezier(q[0], q[1], q[2], q[3], *p, kRestartReach, &t, nullptr)) {
        POINT a, b, c, d;
        const POINT split = BreakBezier(q[0], q[1], q[2], q[3], a, b, c, d, t);
        // Begins with the curve's part after the split and closes with the part before it. That
        // makes n + 3 points, within the n + 4 reserved.
        out.Add(split, kKindCubic);
        out.Add(c, kKindCubicControl1);
        out.Add(d, kKindCubicControl2);
        out.AddFrom(*line, s + 3, n - 2);
        out.AddFrom(*line, 0, s - 1);
        out.Add(q[0], kKindCubic);
        out.Add(a, kKindCubicControl1);
        out.Add(b, kKindCubicControl2);
        out.Add(split, kKindEnd);
        return new tagMEGAPLINE_RT(out.line);
      }
      s += 3;
    } else {
      // Without a known kind the length of the segment is unknown, so the search ends and the
      // answer is null.
      break;
    }
  }
  Delete(out.line);
  return nullptr;
}

int SortMegaPPLineClosedFirst(tagMEGAPPLINE_RT* mppl) { return SortClosedFirst(mppl); }
int SortFMegaPPLineClosedFirst(tagFMEGAPPLINE_RT* mppl) { return SortClosedFirst(mppl); }

void SplitFMegaPPLineClosedOpen(tagFMEGAPPLINE_RT* mppl, tagFMEGAPPLINE_RT* closed, tagFMEGAPPLINE_RT* open) {
  const int count = SortFMegaPPLineClosedFirst(mppl);
  const int32_t total = mppl ? mppl->count : 0;
  if (closed) *closed = count ? tagFMEGAPPLINE_RT{mppl->lines, count} : tagFMEGAPPLINE_RT{nullptr, 0};
  if (open)
    *open = total > count ? tagFMEGAPPLINE_RT{mppl->lines + count, total - count} : tagFMEGAPPLINE_RT{nullptr, 0};
}
