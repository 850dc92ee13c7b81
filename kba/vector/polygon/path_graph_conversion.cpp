// SPDX-License-Identifier: GPL-3.0-or-later
// A flattened float path into graph points and directed edges that remember their origin, and
// a normalised graph back into path commands: contours walked around the points, and runs of
// edges from one input command rebuilt as that command's line, cubic, arc or quadratic piece.
#include <cmath>

#include "kba/vector/polygon/float_path.h"
#include "kba/vector/polygon/poly_graph.h"
#include "kba/vector/polygon/poly_memory.h"

namespace {
// Carries a path into the graph and back. BuildGraph turns the points of an already flattened path
// into graph points and edges, tagging each edge with its path, command and parameter range when
// origins are kept. ToPath later walks the graph's edges into contours, and ContourWriter uses the
// tags to replace runs of short edges by parts of the input commands. The input paths must
// therefore still hold the same commands, and each must stand in the array at its path id.
constexpr float kSamePoint = 1e-5f;
constexpr float kParameterGap = 1e-4f;
constexpr double kPi = 3.14159265;
constexpr double kTwoPi = 6.2831853;

bool Near(const PolylinePoint& a, const PolylinePoint& b) {
  return std::fabs(a.x - b.x) < kSamePoint && std::fabs(a.y - b.y) < kSamePoint;
}
}  // namespace

void CFloatPath::BuildGraph(CPolyGraph* graph, int path_id, bool append, bool close) {
  if (!append && !graph->Reset(polyline_count_)) {
    failed_ = true;
    return;
  }
  if (polyline_count_ < 2) return;
  if (with_origins_ && !graph->Attach(kGraphEdgeOrigin, true)) {
    failed_ = true;
    return;
  }
  const int offset = graph->point_count;
  for (int i = 0; i < polyline_count_; ++i) {
    if (graph->AppendPoint(polyline_[i].x, polyline_[i].y) < 0) {
      failed_ = true;
      return;
    }
  }
  int anchor = 0, start = 0, last_edge = -1;
  bool last_near_start = false;
  auto add_edge = [&](int from, int to, int command, float t0, float t1) {
    const int e = graph->AppendEdge(offset + from, offset + to);
    if (e < 0) {
      failed_ = true;
      return -1;
    }
    if (graph->origins) graph->origins[e] = EdgeOrigin{path_id, command, t0, t1};
    return e;
  };
  auto end_subpath = [&]() {
    if (!close || last_edge < 0) return;
    GraphEdge& edge = graph->edges[last_edge];
    // A last point that nearly meets the start gets no tiny closing edge: the last edge is moved
    // onto the start point itself, and its dx and dy are worked out again for the new end.
    if (last_near_start) {
      if (edge.start == offset + start) return;
      graph->ConnectEnd(last_edge, offset + start);
      edge.dx = polyline_[start].x - graph->points[edge.start].x;
      edge.dy = polyline_[start].y - graph->points[edge.start].y;
    } else if (anchor != start) {
      // The closing edge carries the command of the subpath's move, so WriteRun writes it back as
      // a line.
      add_edge(anchor, start, polyline_[start].command, 0, 1);
    }
  };
  for (int i = 1; i < polyline_count_ && !failed_; ++i) {
    const PolylinePoint& p = polyline_[i];
    if (p.kind == kPolylineMoveTo) {
      end_subpath();
      anchor = start = i;
      last_edge = -1;
      last_near_start = false;
      continue;
    }
    // Points within 1e-5 of the anchor, forced points among them, add no edge; the anchor stays,
    // so the next edge spans the skipped stretch.
    if (Near(p, polyline_[anchor])) continue;
    const PolylinePoint& a = polyline_[anchor];
    // A command's first edge starts at parameter 0, because the anchor belongs to an earlier
    // command. A cubic with one inner point at 0.5 gives the ranges 0 to 0.5 and 0.5 to 1.
    last_edge = add_edge(anchor, i, p.command, a.command == p.command ? a.t : 0, p.t);
    last_near_start = Near(p, polyline_[start]);
    anchor = i;
  }
  if (!failed_) end_subpath();
}

namespace {
struct Vec {
  double x, y;
};

// The end point of the last command before `index` that has one.
Vec PointBefore(const CFloatPath& path, int index) {
  for (int i = index - 1; i >= 0; --i) {
    const PathCommand& c = path.Command(i);
    const int kind = c.Kind();
    if (kind == kPathChainPoint || kind == kPathClose || kind == kPathForcedPoint) continue;
    return {c.x, c.y};
  }
  return {0, 0};
}

// Differentiates the power form a t^3 + b t^2 + s t + p0 of the Hermite curve; t = 0 gives the
// start tangent and t = 1 the end tangent.
Vec CubicDerivative(Vec p0, const PathCommand& c, double t) {
  const double ax = 2 * p0.x + c.sx - 2 * c.x + c.tx, ay = 2 * p0.y + c.sy - 2 * c.y + c.ty;
  const double bx = 3 * c.x - 3 * p0.x - 2 * c.sx - c.tx, by = 3 * c.y - 3 * p0.y - 2 * c.sy - c.ty;
  return {3 * t * t * ax + 2 * t * bx + c.sx, 3 * t * t * ay + 2 * t * by + c.sy};
}

// One quadratic piece of a spline chain: start, control and end.
struct QuadPiece {
  Vec a, c, b;
  Vec At(double u) const {
    return {a.x + 2 * u * (c.x - a.x) + u * u * (a.x - 2 * c.x + b.x),
            a.y + 2 * u * (c.y - a.y) + u * u * (a.y - 2 * c.y + b.y)};
  }
};

// The head of the chain whose piece has command index `command`, or -1.
int ChainHead(const CFloatPath& path, int command) {
  for (int i = command; i >= 0; --i) {
    const int kind = path.Command(i).Kind();
    if (kind == kPathQuadHead) return command - i < path.Command(i).chain_count ? i : -1;
    if (kind != kPathChainPoint) return -1;
  }
  return -1;
}

QuadPiece PieceOf(const CFloatPath& path, int head, int k) {
  const PathCommand& h = path.Command(head);
  const int n = h.chain_count;
  auto control = [&](int j) { return Vec{path.Command(head + 1 + j).x, path.Command(head + 1 + j).y}; };
  auto mid = [](Vec u, Vec v) { return Vec{(u.x + v.x) / 2, (u.y + v.y) / 2}; };
  const Vec c = control(k);
  // Uses the same halfway junctions as the flattening, so the parameters stored on the edges fit
  // this piece.
  const Vec a = k == 0 ? PointBefore(path, head) : mid(control(k - 1), c);
  const Vec b = k == n - 1 ? Vec{h.x, h.y} : mid(c, control(k + 1));
  return {a, c, b};
}

// Writes one contour at a time to out_. An edge whose origin leads to no input command becomes a
// line. The graph, paths and output are borrowed and must outlive the writer.
class ContourWriter {
 public:
  ContourWriter(CPolyGraph& g, CFloatPath& out, int path_count, CFloatPath* const* paths)
      : g_(g), out_(out), path_count_(path_count), paths_(paths) {}
  void Write(const int* contour, int n);

 private:
  const CFloatPath* InputOf(int e, const PathCommand** command) const;
  int RunEnd(const int* contour, int n, int i) const;
  void WriteRun(const PathCommand& c, const CFloatPath& input, const int* contour, int first, int last);
  int Degree(int p) const { return g_.points[p].in_degree + g_.points[p].out_degree; }

  CPolyGraph& g_;
  CFloatPath& out_;
  int path_count_;
  CFloatPath* const* paths_;
};

const CFloatPath* ContourWriter::InputOf(int e, const PathCommand** command) const {
  if (!g_.origins) return nullptr;
  const EdgeOrigin& o = g_.origins[e];
  if (o.path_id < 0 || o.path_id >= path_count_ || !paths_[o.path_id]) return nullptr;
  const CFloatPath* input = paths_[o.path_id];
  if (o.command < 0 || o.command >= input->CommandCount()) return nullptr;
  *command = &input->Command(o.command);
  return input;
}

// The last index of the run that starts at contour[i].
int ContourWriter::RunEnd(const int* contour, int n, int i) const {
  // A run goes on while path and command stay the same, the ranges join within 1e-4 and no other
  // edge meets at the point between, so crossings survive as points. Ranges 0 to 0.25, 0.25 to 0.5
  // and 0.5 to 1 make one run; falling ranges join too.
  const EdgeOrigin& first = g_.origins[contour[i]];
  float end_t = first.t_end;
  int j = i;
  while (j + 1 < n) {
    const int next = contour[j + 1];
    const int p = g_.edges[next].start;
    const EdgeOrigin& o = g_.origins[next];
    if (Degree(p) > 2 || g_.points[p].total_degree > 2 || o.path_id != first.path_id || o.command != first.command ||
        std::fabs(o.t_start - end_t) > kParameterGap)
      break;
    end_t = o.t_end;
    ++j;
  }
  return j;
}

void ContourWriter::WriteRun(const PathCommand& c, const CFloatPath& input, const int* contour, int first, int last) {
  const EdgeOrigin& o = g_.origins[contour[first]];
  const double t0 = o.t_start, t1 = g_.origins[contour[last]].t_end;
  const GraphPoint& e = g_.points[g_.edges[contour[last]].end];
  const int command = o.command;
  switch (c.Kind()) {
    case kPathCubic: {
      const Vec p0 = PointBefore(input, command);
      const Vec s = CubicDerivative(p0, c, t0), t = CubicDerivative(p0, c, t1);
      // Scaling by the range turns derivatives over t into tangents over the new command's own 0
      // to 1. A run against the input's direction has a negative range, which turns the tangents
      // round.
      const double range = t1 - t0;
      out_.CubicTo(e.x, e.y, static_cast<float>(s.x * range), static_cast<float>(s.y * range),
                   static_cast<float>(t.x * range), static_cast<float>(t.y * range));
      return;
    }
    case kPathArc: {
      const Vec p0 = PointBefore(input, command);
      double a0 = 0, a1 = 0, cx = 0, cy = 0;
      ArcAngles(static_cast<float>(p0.x), static_cast<float>(p0.y), c.x, c.y, c.rx, c.ry, c.angle, c.large_arc,
                c.sweep, false, &a0, &a1, &cx, &cy);
      // Same adjustment as in SampleArc, so that t is again the fraction of the turn. Half of a
      // 4.71 radian arc sweeps 2.36, below pi, and loses the large flag; a run with falling t
      // flips the sweep.
      if (c.sweep && a1 > a0) a0 += kTwoPi;
      if (!c.sweep && a1 < a0) a0 -= kTwoPi;
      const double swept = (a1 - a0) * (t1 - t0);
      out_.ArcTo(e.x, e.y, c.rx, c.ry, c.angle, std::fabs(swept) > kPi, (c.sweep != 0) != (t0 > t1));
      return;
    }
    case kPathQuadHead:
    case kPathChainPoint: {
      const int head = ChainHead(input, command);
      if (head < 0) break;
      const QuadPiece piece = PieceOf(input, head, command - head);
      const Vec from = piece.At(t0), to = piece.At(t1), m = piece.At((t0 + t1) / 2);
      out_.QuadSplineTo(e.x, e.y);
      // The middle of a quadratic is (from + 2 control + to) / 4, solved here for the control:
      // from (0, 0) to (4, 0) through (2, 1) gives (2, 2).
      out_.QuadSplinePoint(static_cast<float>(2 * m.x - (from.x + to.x) / 2),
                           static_cast<float>(2 * m.y - (from.y + to.y) / 2));
      // Without this, a following Close would drop the chain as unfinished.
      out_.EndQuadSpline();
      return;
    }
    default:
      break;
  }
  out_.LineTo(e.x, e.y);
}

void ContourWriter::Write(const int* contour, int n) {
  const GraphPoint& start = g_.points[g_.edges[contour[0]].start];
  out_.MoveTo(start.x, start.y);
  for (int i = 0; i < n;) {
    const PathCommand* command = nullptr;
    const CFloatPath* input = InputOf(contour[i], &command);
    int last = i;
    if (!input) {
      const GraphPoint& e = g_.points[g_.edges[contour[i]].end];
      out_.LineTo(e.x, e.y);
    } else {
      const int kind = command->Kind();
      const bool curve = kind == kPathCubic || kind == kPathArc || kind == kPathChainPoint ||
                         (kind == kPathQuadHead && command->chain_count > 0);
      last = curve || kind == kPathLine || kind == kPathQuadHead ? RunEnd(contour, n, i) : i;
      WriteRun(*command, *input, contour, i, last);
    }
    i = last + 1;
    // Where the contour passes a point shared with further edges, a forced point marks the
    // meeting.
    if (i < n && Degree(g_.edges[contour[i]].start) > 2) out_.ForcePoint();
  }
  out_.Close();
}

// The next edge after `arriving` in the point's order (wrapping) that starts at the point
// and is unmarked, or -1.
int NextLeaving(const CPolyGraph& g, int point, int arriving) {
  // Goes round the point's edges once; coming back to the arriving edge means none is left.
  for (int e = g.NextAt(point, arriving);; e = g.NextAt(point, e)) {
    if (e < 0) e = g.points[point].first_edge;
    if (e == arriving) return -1;
    if (g.edges[e].start == point && !g.result[e].marked) return e;
  }
}
}  // namespace

void CPolyGraph::ToPath(CFloatPath* destination, int path_count, CFloatPath* const* paths) {
  if (point_count <= 1 || edge_count <= 1 || !IsEulerian(true)) return;
  destination->Reset();
  destination->SetWeighted(false);
  const bool had_result = (flags & kGraphEdgeResult) != 0;
  int* contour = static_cast<int*>(PolyMalloc(sizeof(int) * edge_count));
  if (!contour || !OrderEdgesAtPoints() || !Attach(kGraphEdgeResult, true)) {
    PolyFree(contour);
    destination->Reset();
    // Must follow Reset, which clears the failure mark.
    destination->MarkFailed();
    return;
  }
  // Overwrites any windings the graph held, since the marks live in the same records.
  for (int e = 0; e < edge_count; ++e) result[e] = EdgeSweepResult{false, -1, -1, 0, 0, 0};
  // Without origins every edge becomes a line.
  ContourWriter writer(*this, *destination, origins ? path_count : 0, paths);
  for (int p = 0; p < point_count; ++p) {
    for (int d = points[p].first_edge; d >= 0; d = NextAt(p, d)) {
      if (edges[d].start != p || result[d].marked) continue;
      int n = 0;
      result[d].marked = true;
      contour[n++] = d;
      // The contour ends at the first return to p, so loops that touch only at p come out as
      // separate contours. Each edge is marked when taken, which keeps n within edge_count.
      for (int arriving = d, q = edges[d].end; q != p;) {
        const int next = NextLeaving(*this, q, arriving);
        if (next < 0) break;
        result[next].marked = true;
        contour[n++] = next;
        arriving = next;
        q = edges[next].end;
      }
      writer.Write(contour, n);
    }
  }
  PolyFree(contour);
  if (!had_result) Attach(kGraphEdgeResult, false);
}
