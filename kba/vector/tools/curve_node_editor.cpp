// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/curve_node_editor.h"

#include <algorithm>
#include <cmath>

#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/curve_node_points.h"

namespace {

using namespace curve_nodes;

// Joints are compared by the difference of their slopes.
constexpr double kSlopeTolerance = 0.0017453310241888004;
// Control arms of a symmetric node differ in length by less than this.
constexpr double kSymmetricLengthTolerance = 396;
// Hit distances are in view pixels. HoverTest and HitNode compare in view coordinates, while
// HitSegment converts its distance to document units first.
constexpr int kNodeHitPixels = 5;
constexpr int kSegmentHitPixels = 3;

// Commands of the document command group the node commands drive.
constexpr uint32_t kCommandNodeTypeBase = 46;
constexpr uint32_t kCommandJoin = 38;
constexpr uint32_t kNodeCommands[] = {41, 42, 43, 44, 47, 48, 49, 45};

// Clears every selection and display mark of one segment but leaves its geometry and kind alone.
// The neighbour's copy of a shared node's flag is not touched, so callers clear whole paths or set
// the flags again themselves.
void ClearFlags(NodeSegment& s) {
  s.start_selected = s.end_selected = 0;
  s.control1_shown = s.control2_shown = 0;
  s.highlighted = 0;
}

// The segment cut at t: a line at `at`, a Bezier by de Casteljau.
void Split(const NodeSegment& s, double t, POINT at, NodeSegment* first, NodeSegment* second) {
  // A line is cut at `at` and ignores t; a Bezier is cut at t and ignores `at`, taking its new
  // node from BreakBezier. Callers have to supply both.
  if (!s.IsBezier()) {
    *first = Line(s.start, at);
    *second = Line(at, s.end);
    return;
  }
  POINT a, b, c, d;
  const POINT middle = BreakBezier(s.start, s.control1, s.control2, s.end, a, b, c, d, t);
  *first = Bezier(s.start, a, b, middle);
  *second = Bezier(middle, c, d, s.end);
}

// The segment split in two with the new node alone selected.
void SplitSelecting(std::vector<NodeSegment>& out, const NodeSegment& s, double t, POINT at) {
  NodeSegment first, second;
  Split(s, t, at, &first, &second);
  // The new node is the end of the first half and the start of the second, so both flags are set.
  // The outer ends keep the flags they came with, which is why callers clear them beforehand.
  first.end_selected = 1;
  second.start_selected = 1;
  out.push_back(first);
  out.push_back(second);
}

// Reads one sub-path of the poly-polyline; an unexpected kind or a segment running past the
// last point ends it.
CNodePath ReadSubPath(const tagMEGAPLINE_RT& line) {
  CNodePath path;
  path.closed = line.flags != 0;
  // i is the index of the segment's start point, and each segment shares its end with the next
  // one's start. A line followed by a cubic uses points 0-1 and 1-4, five in all, and leaves i at
  // 4.
  int32_t i = 0;
  while (i < line.count) {
    const int32_t kind = line.kinds[i];
    if (kind == kKindLine && i + 1 < line.count) {
      path.segments.push_back(Line(line.points[i], line.points[i + 1]));
      i += 1;
    } else if (kind == kKindCubic && i + 3 < line.count) {
      path.segments.push_back(Bezier(line.points[i], line.points[i + 1], line.points[i + 2], line.points[i + 3]));
      i += 3;
    } else {
      break;
    }
  }
  return path;
}

// One starting point, then one more per line and three per Bezier: a line and a Bezier need 5. A
// closed path still stores its last end, although that equals the first start.
int32_t SubPathPoints(const CNodePath& path) {
  if (path.segments.empty()) return 0;
  int32_t points = 1;
  for (const NodeSegment& s : path.segments) points += s.IsBezier() ? 3 : 1;
  return points;
}

// Writes the sub-path's points and kinds; each segment's end is marked as the last point until
// the next segment claims it.
void WriteSubPath(const CNodePath& path, POINT* points, int32_t* kinds) {
  // The path must not be empty, and both arrays must hold SubPathPoints entries. A line then a
  // Bezier gives the kinds line, cubic, control 1, control 2, end: the end mark written at index 1
  // is overwritten by the cubic.
  int32_t i = 0;
  points[0] = path.segments.front().start;
  for (const NodeSegment& s : path.segments) {
    kinds[i] = s.IsBezier() ? kKindCubic : kKindLine;
    if (s.IsBezier()) {
      points[i + 1] = s.control1;
      kinds[i + 1] = kKindCubicControl1;
      points[i + 2] = s.control2;
      kinds[i + 2] = kKindCubicControl2;
      i += 2;
    }
    ++i;
    points[i] = s.end;
    kinds[i] = kKindEnd;
  }
}

// An all-zero rectangle means that nothing has been gathered yet, so the first point replaces it
// instead of stretching it from the origin.
void Extend(RECT* rect, POINT p) {
  if (rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0) {
    *rect = {p.x, p.y, p.x, p.y};
    return;
  }
  rect->left = std::min(rect->left, p.x);
  rect->top = std::min(rect->top, p.y);
  rect->right = std::max(rect->right, p.x);
  rect->bottom = std::max(rect->bottom, p.y);
}

// Only the Bezier branch is handed t. For a line t keeps the caller's value, so HitSegment sets it
// to 0 before the test.
bool IsOnSegment(const NodeSegment& s, POINT p, int tolerance, POINT* nearest, double* t) {
  if (s.IsBezier()) return IsOnBezier(s.start, s.control1, s.control2, s.end, p, tolerance, t, nearest) != 0;
  return IsOnLine(s.start, s.end, p, tolerance, nearest) != 0;
}

}  // namespace

// Gives -1 when no segment enters the start node, as at the head of an open path. A closed path
// wraps to its last segment, and a closed path of one segment yields that segment itself.
int32_t CNodePath::Previous(int32_t segment) const {
  if (segment > 0) return segment - 1;
  return closed && !segments.empty() ? Count() - 1 : -1;
}

int32_t CNodePath::Next(int32_t segment) const {
  if (segment + 1 < Count()) return segment + 1;
  return closed && !segments.empty() ? 0 : -1;
}

// A node is stored twice, as the start of one segment and the end of the one before, and both
// flags must agree. On a closed path the wrap-around keeps node 0 in step with the last segment's
// end.
void CNodePath::SelectStart(int32_t segment, bool on) {
  segments[segment].start_selected = on;
  const int32_t previous = Previous(segment);
  if (previous >= 0) segments[previous].end_selected = on;
}

void CNodePath::SelectEnd(int32_t segment, bool on) {
  segments[segment].end_selected = on;
  const int32_t next = Next(segment);
  if (next >= 0) segments[next].start_selected = on;
}

void CNodePath::Normalise() {
  // Two lines running from A to B and back to A cover the same stretch, so only the first is kept.
  if (closed && Count() == 2) {
    const NodeSegment& a = segments[0];
    const NodeSegment& b = segments[1];
    if (!a.IsBezier() && !b.IsBezier() && a.start == b.end && a.end == b.start) segments.pop_back();
  }
  // Each node is counted through the segment it starts, so a shared node is not counted twice. The
  // final end of an open path starts no segment and is added below: three selected segments give 4
  // nodes when open, 3 when closed.
  selected = 0;
  for (NodeSegment& s : segments) {
    selected += s.start_selected != 0;
    s.control1_shown = s.control2_shown = 0;
    s.highlighted = 0;
  }
  if (!closed && !segments.empty() && segments.back().end_selected) ++selected;
  // Control points are shown only around a single selected node, for the segments on either side
  // of it. With none or several selected, the clearing above leaves them all hidden.
  if (selected != 1) return;
  const auto show = [](NodeSegment& s) {
    if (s.IsBezier()) s.control1_shown = s.control2_shown = 1;
  };
  for (int32_t i = 0; i < Count(); ++i) {
    if (!segments[i].start_selected) continue;
    segments[i].highlighted = 1;
    show(segments[i]);
    if (Previous(i) >= 0) show(segments[Previous(i)]);
    return;
  }
  // Reached only when the one selected node is the final end of an open path, which no segment
  // starts from.
  segments.back().highlighted = 1;
  show(segments.back());
}

// Reversing the order is not enough: each segment must also swap its ends, its controls and their
// flags, or neighbouring segments would no longer meet.
void CNodePath::Reverse() {
  std::reverse(segments.begin(), segments.end());
  for (NodeSegment& s : segments) {
    std::swap(s.start, s.end);
    std::swap(s.control1, s.control2);
    std::swap(s.start_selected, s.end_selected);
    std::swap(s.control1_shown, s.control2_shown);
  }
}

// p and n are the points before and after the node. With the node at 0,0 and p at -300,0, an n at
// 600,0 is symmetric (lengths differ by 300, under 396), and an n at 1000,0 is smooth (they differ
// by 700).
int NodeKind(POINT p, POINT node, POINT n) {
  if (p == node) return kNodeTypeCusp;
  // Widened to 64 bits before subtracting, since the difference of two 32-bit coordinates may not
  // fit in 32 bits.
  const int64_t in_x = int64_t{p.x} - node.x, in_y = int64_t{p.y} - node.y;
  const int64_t out_x = int64_t{node.x} - n.x, out_y = int64_t{node.y} - n.y;
  if (std::fabs(Slope(in_y, in_x) - Slope(out_y, out_x)) >= kSlopeTolerance) return kNodeTypeCusp;
  // The signs must match as well, so two arms on the same side of the node, such as -300,0 and
  // -600,0 around 0,0, form a cusp although they lie on one line.
  if (Sign(in_y) != Sign(out_y) || Sign(in_x) != Sign(out_x)) return kNodeTypeCusp;
  return std::fabs(Distance(p, node) - Distance(n, node)) < kSymmetricLengthTolerance ? kNodeTypeSymmetric
                                                                                        : kNodeTypeSmooth;
}

// Lines up handle c opposite the point o across the node. With the node at 0,0, o at -300,0 and c
// at 0,100, symmetric gives 300,0, while smooth keeps c's own length and gives 100,0. Other types
// return c unchanged.
POINT MirrorControlPoint(int type, POINT c, POINT node, POINT o) {
  if (type == kNodeTypeSymmetric) return Twice(node, o);
  if (type != kNodeTypeSmooth) return c;
  const double reach = Distance(o, node);
  // An o lying on the node gives no direction and a reach of 0, so the ratio is set to 0 instead
  // of dividing by it.
  return DilateLine(node, Twice(node, o), reach == 0 ? 0.0 : Distance(c, node) / reach);
}

void ApplyNodeKind(int type, POINT* c1, POINT node, POINT* c2) {
  // With both handles on the node there is no direction to work from. With one there, it is first
  // made the mirror of the other, so that the steps below have two real arms.
  if (*c1 == node && *c2 == node) return;
  if (*c1 == node) {
    *c1 = Twice(node, *c2);
  } else if (*c2 == node) {
    *c2 = Twice(node, *c1);
  }
  if (type != kNodeTypeSymmetric && type != kNodeTypeSmooth) return;
  double length1 = Distance(*c1, node);
  double length2 = Distance(*c2, node);
  // Symmetric arms share the mean of their lengths, so 100 and 300 both become 200; smooth arms
  // keep their own.
  if (type == kNodeTypeSymmetric) length1 = length2 = (length1 + length2) / 2;
  // Both handles are turned parallel to the line joining them. Both directions are worked out
  // before either handle is written, because each depends on the old position of the other.
  const POINT along1 = Plus(node, Minus(*c1, *c2));
  const POINT along2 = Plus(node, Minus(*c2, *c1));
  *c1 = AtLength(node, along1, length1);
  *c2 = AtLength(node, along2, length2);
}

void CCurveNodeEditor::Clear() {
  paths_.clear();
  current_ = -1;
  total_selected_ = 0;
  node_type_ = kNodeTypeNone;
}

// The last sub-path becomes the current one, and an empty input leaves current_ at -1. Normalise
// then brings the counts and the node type in line with the new paths.
void CCurveNodeEditor::LoadPath(const tagMEGAPPLINE_RT& mppl) {
  Clear();
  for (int32_t i = 0; i < mppl.count; ++i) paths_.push_back(ReadSubPath(mppl.lines[i]));
  current_ = PathCount() - 1;
  Normalise();
}

// Empty paths are left out. Both StorePath versions must skip the same paths, as their running
// index has to stay below the count given here.
void CCurveNodeEditor::PackedCounts(uint32_t* lines, uint32_t* points) const {
  *lines = 0;
  *points = 0;
  for (const CNodePath& path : paths_) {
    if (path.segments.empty()) continue;
    ++*lines;
    *points += static_cast<uint32_t>(SubPathPoints(path));
  }
}

// The arrays are allocated with new[] and pass to the holder of mppl. Whatever its fields pointed
// to before is overwritten without being released.
void CCurveNodeEditor::StorePath(tagMEGAPPLINE_RT* mppl) const {
  uint32_t lines = 0, points = 0;
  PackedCounts(&lines, &points);
  mppl->count = static_cast<int32_t>(lines);
  mppl->lines = lines ? new tagMEGAPLINE_RT[lines] : nullptr;
  int32_t index = 0;
  for (const CNodePath& path : paths_) {
    if (path.segments.empty()) continue;
    tagMEGAPLINE_RT& line = mppl->lines[index++];
    line.count = SubPathPoints(path);
    line.points = new POINT[line.count];
    line.kinds = new int32_t[line.count];
    line.flags = path.closed ? 1 : 0;
    WriteSubPath(path, line.points, line.kinds);
  }
}

void CCurveNodeEditor::StorePath(uint8_t* block) const {
  uint32_t lines = 0, points = 0;
  PackedCounts(&lines, &points);
  // The block is laid out for the totals first; then each line gets its share of points before it
  // is written. The caller must provide a block large enough for the PackedCounts totals.
  mpplMegaPackInit(block, lines, points);
  int32_t index = 0;
  for (const CNodePath& path : paths_) {
    if (path.segments.empty()) continue;
    mpplMegaPackAlloc_AssignPline(block, index, SubPathPoints(path));
    tagMEGAPLINE_RT& line = mpplMegaPackRecord(block).lines[index++];
    line.flags = path.closed ? 1 : 0;
    WriteSubPath(path, line.points, line.kinds);
  }
}

// Extends the rectangle passed in, so start from an all-zero one for the bounds of this curve
// alone. Control points count too: the box encloses each Bezier but may be larger than the drawn
// curve.
void CCurveNodeEditor::GetBounds(RECT* rect) const {
  for (const CNodePath& path : paths_) {
    for (const NodeSegment& s : path.segments) {
      Extend(rect, s.start);
      if (s.IsBezier()) {
        Extend(rect, s.control1);
        Extend(rect, s.control2);
      }
      Extend(rect, s.end);
    }
  }
}

void CCurveNodeEditor::NewPath() {
  paths_.emplace_back();
  current_ = PathCount() - 1;
}

// Passing -1 inserts at the front. The new empty path becomes the current one, so the segments
// added next go into it.
void CCurveNodeEditor::NewPathAfter(int32_t path) {
  paths_.insert(paths_.begin() + path + 1, CNodePath{});
  current_ = path + 1;
}

// Adds to the current path, creating one if there is none. The start is not compared with the
// previous end, so the caller must pass that same point to keep the path connected.
void CCurveNodeEditor::AddLine(POINT start, POINT end) {
  if (current_ < 0) NewPath();
  paths_[current_].segments.push_back(Line(start, end));
}

void CCurveNodeEditor::AddBezier(POINT start, POINT c1, POINT c2, POINT end) {
  if (current_ < 0) NewPath();
  paths_[current_].segments.push_back(Bezier(start, c1, c2, end));
}

// Sets the mark only and adds no segment, so the last end should already lie on the first start.
void CCurveNodeEditor::SetClosed(int32_t closed) {
  if (current_ >= 0) paths_[current_].closed = closed != 0;
}

int32_t CCurveNodeEditor::GetSegmentCount() const { return current_ < 0 ? 0 : paths_[current_].Count(); }

int32_t CCurveNodeEditor::GetPointCount() const {
  int32_t points = 0;
  for (const CNodePath& path : paths_) points += SubPathPoints(path);
  return points;
}

void CCurveNodeEditor::RemovePath(int32_t path) {
  paths_.erase(paths_.begin() + path);
  // Keeps current_ on the same path when an earlier one goes. If the current path itself goes,
  // current_ names the one that follows, or the new last one; removing the only path gives -1.
  if (current_ > path || current_ >= PathCount()) --current_;
}

void CCurveNodeEditor::ReversePath(int32_t path) { paths_[path].Reverse(); }

POINT CCurveNodeEditor::GetStartPoint(int32_t path) const {
  const CNodePath& p = paths_[path];
  return p.segments.empty() ? POINT{} : p.segments.front().start;
}

// Paths are tried from first to last, the start before the end, and the first match wins. Passing
// -1 as `excluded` leaves no path out.
bool CCurveNodeEditor::FindOpenEnd(POINT point, int tolerance, int32_t excluded, NodeHit* hit) const {
  for (int32_t i = 0; i < PathCount(); ++i) {
    const CNodePath& path = paths_[i];
    if (i == excluded || path.closed || path.segments.empty()) continue;
    if (IsOnPoint(path.segments.front().start, point, tolerance)) {
      *hit = {i, 0, kPartStart};
      return true;
    }
    if (IsOnPoint(path.segments.back().end, point, tolerance)) {
      *hit = {i, path.Count() - 1, kPartEnd};
      return true;
    }
  }
  return false;
}

// Returns 4 for a node, 3 for a visible control point, 2 for a Bezier, 1 for a line and 0 for
// nothing. Nodes come before the segment body because a node also lies on its own segment.
int CCurveNodeEditor::HoverTest(POINT point, IOrvMapper* mapper) const {
  for (const CNodePath& path : paths_) {
    for (const NodeSegment& segment : path.segments) {
      const NodeSegment s = InView(mapper, segment);
      if (Near(s.start, point, kNodeHitPixels) || Near(s.end, point, kNodeHitPixels)) return 4;
      if (s.IsBezier() && path.HoldsAllSelected() &&
          ((s.control1_shown && Near(s.control1, point, kNodeHitPixels)) ||
           (s.control2_shown && Near(s.control2, point, kNodeHitPixels)))) {
        return 3;
      }
      if (IsOnSegment(s, point, kSegmentHitPixels, nullptr, nullptr)) return s.IsBezier() ? 2 : 1;
    }
  }
  return 0;
}

// Searches from the last segment to the first, so a shared node is normally reported as the start
// of the later segment. The joint of a closed path is reported as the end of its last segment.
bool CCurveNodeEditor::HitNode(POINT point, IOrvMapper* mapper, NodeHit* hit) const {
  for (int32_t p = PathCount() - 1; p >= 0; --p) {
    const CNodePath& path = paths_[p];
    for (int32_t i = path.Count() - 1; i >= 0; --i) {
      const NodeSegment s = InView(mapper, path.segments[i]);
      int part = -1;
      if (Near(s.start, point, kNodeHitPixels)) {
        part = kPartStart;
      } else if (Near(s.end, point, kNodeHitPixels)) {
        part = kPartEnd;
      } else if (s.IsBezier() && path.HoldsAllSelected()) {
        if (s.control1_shown && Near(s.control1, point, kNodeHitPixels)) part = kPartControl1;
        else if (s.control2_shown && Near(s.control2, point, kNodeHitPixels)) part = kPartControl2;
      }
      if (part >= 0) {
        *hit = {p, i, part};
        return true;
      }
    }
  }
  return false;
}

int CCurveNodeEditor::HitSegment(POINT point, IOrvMapper* mapper, NodeHit* hit, POINT* nearest, double* t) const {
  // Unlike HitNode, this works in document units and takes the point in them, because `nearest`
  // and t are used to cut the stored segment.
  const int tolerance = PixelsToDocument(mapper, kSegmentHitPixels);
  for (int32_t p = PathCount() - 1; p >= 0; --p) {
    const CNodePath& path = paths_[p];
    for (int32_t i = path.Count() - 1; i >= 0; --i) {
      const NodeSegment& s = path.segments[i];
      *t = 0;
      if (!IsOnSegment(s, point, tolerance, nearest, t)) continue;
      *hit = {p, i, kPartStart};
      return s.IsBezier() ? 2 : 1;
    }
  }
  return 0;
}

void CCurveNodeEditor::SelectAllNodes() {
  for (CNodePath& path : paths_) {
    for (NodeSegment& s : path.segments) s.start_selected = s.end_selected = 1;
  }
  Normalise();
}

void CCurveNodeEditor::DeselectAll() {
  for (CNodePath& path : paths_) {
    for (NodeSegment& s : path.segments) ClearFlags(s);
  }
  Normalise();
}

void CCurveNodeEditor::SelectFirstNode() {
  if (!paths_.empty() && !paths_[0].segments.empty()) paths_[0].SelectStart(0, true);
  Normalise();
}

int CCurveNodeEditor::SetNodeType(int type) {
  // Any pair of arms may form a cusp, so there is nothing to move and no change to report.
  if (type == kNodeTypeCusp) return 0;
  bool changed = false;
  for (CNodePath& path : paths_) {
    // Here the segment would be its own predecessor, and `before` and `s` would be the same
    // object.
    if (path.closed && path.Count() == 1) continue;
    for (int32_t i = 0; i < path.Count(); ++i) {
      NodeSegment& s = path.segments[i];
      const int32_t previous = path.Previous(i);
      if (!s.start_selected || previous < 0) continue;
      NodeSegment& before = path.segments[previous];
      const POINT old_in = before.control2, old_out = s.control1;
      if (before.IsBezier() && s.IsBezier()) {
        const int kind = NodeKind(before.control2, s.start, s.control1);
        // A symmetric node already meets the smooth condition and is left as it is, so its equal
        // arms survive.
        if (kind != type && !(type == kNodeTypeSmooth && kind == kNodeTypeSymmetric)) {
          ApplyNodeKind(type, &before.control2, s.start, &s.control1);
        }
      } else if (s.IsBezier()) {
        // With a line on one side only the Bezier's handle moves: it is set in line with the far
        // end of the line, whose own points stay put.
        s.control1 = MirrorControlPoint(type, s.control1, s.start, before.start);
      } else if (before.IsBezier()) {
        before.control2 = MirrorControlPoint(type, before.control2, s.start, s.end);
      }
      changed = changed || before.control2 != old_in || s.control1 != old_out;
    }
  }
  return Changed(changed);
}

int CCurveNodeEditor::MakeLines() {
  bool changed = false;
  for (CNodePath& path : paths_) {
    for (int32_t i = 0; i < path.Count(); ++i) {
      NodeSegment& s = path.segments[i];
      // A segment is chosen by its start node. The final node of an open path starts none, so when
      // it alone is selected it stands for the segment that ends there.
      const bool only_end = i == path.Count() - 1 && !path.closed && s.end_selected && !s.start_selected;
      if (!s.IsBezier() || !(s.start_selected || only_end)) continue;
      s.kind = kNodeLine;
      // A line keeps its controls on its own ends, as OffsetSelected also ensures after a move.
      s.control1 = s.start;
      s.control2 = s.end;
      changed = true;
    }
  }
  return Changed(changed);
}

int CCurveNodeEditor::MakeCurves() {
  // The pointers survive the Normalise call below: no segment is added meanwhile, and Normalise
  // drops one only from a path made of two lines.
  std::vector<NodeSegment*> converted;
  for (CNodePath& path : paths_) {
    for (int32_t i = 0; i < path.Count(); ++i) {
      NodeSegment& s = path.segments[i];
      const bool only_end = i == path.Count() - 1 && !path.closed && s.end_selected && !s.start_selected;
      if (s.IsBezier() || !(s.start_selected || only_end)) continue;
      s.kind = kNodeBezier;
      // Controls a third of the way in from each end leave the shape straight: for 0,0 to 300,0
      // they are 100,0 and 200,0.
      s.control1 = Third(s.start, s.end);
      s.control2 = Third(s.end, s.start);
      converted.push_back(&s);
    }
  }
  const int result = Changed(!converted.empty());
  // Must follow Changed, whose Normalise shows the controls again when a single node is selected.
  for (NodeSegment* s : converted) s->control1_shown = s->control2_shown = 0;
  return result;
}

int CCurveNodeEditor::AddNodes() {
  bool changed = false;
  for (CNodePath& path : paths_) {
    std::vector<NodeSegment> out;
    for (int32_t i = 0; i < path.Count(); ++i) {
      NodeSegment s = path.segments[i];
      const bool only_end = i == path.Count() - 1 && !path.closed && s.end_selected && !s.start_selected;
      const bool split = s.start_selected || only_end;
      // The old selection is dropped here, after `split` has been read from it, so that only the
      // new nodes end up selected.
      ClearFlags(s);
      if (!split) {
        out.push_back(s);
        continue;
      }
      SplitSelecting(out, s, 0.5, Middle(s.start, s.end));
      changed = true;
    }
    path.segments = std::move(out);
  }
  return Changed(changed);
}

int CCurveNodeEditor::DeleteNodes(bool allow_empty) {
  // Decided once, before anything is removed: the only path keeps its last segment unless
  // allow_empty is set.
  const bool may_empty = allow_empty || PathCount() > 1;
  bool changed = false;
  for (CNodePath& path : paths_) {
    auto& segments = path.segments;
    int32_t i = 0;
    while (i < path.Count()) {
      if (!segments[i].start_selected || (!may_empty && path.Count() == 1)) {
        ++i;
        continue;
      }
      const int32_t previous = path.Previous(i);
      // The segment before takes over the end of the removed one: deleting B from A-B-C leaves
      // A-C. The first node of an open path has no such segment, so the path just starts at the
      // next node.
      if (previous >= 0 && previous != i) {
        NodeSegment& before = segments[previous];
        // Two Beziers merge into one that keeps the outer controls, the first of the earlier and
        // the second of the later.
        if (before.IsBezier() && segments[i].IsBezier()) before.control2 = segments[i].control2;
        if (!before.IsBezier()) before.control2 = segments[i].end;
        before.end = segments[i].end;
        before.end_selected = segments[i].end_selected;
      }
      // i is not advanced, because the next segment moves into this place and its start must be
      // tested too.
      segments.erase(segments.begin() + i);
      changed = true;
    }
    // The loop above looks at start nodes only, so the final node of an open path is removed here
    // along with its segment.
    if (!path.closed && !segments.empty() && segments.back().end_selected && (may_empty || path.Count() > 1)) {
      segments.pop_back();
      if (!segments.empty()) segments.back().end_selected = 0;
      changed = true;
    }
  }
  // Runs backwards so that removing a path does not shift the indices still to be visited.
  for (int32_t p = PathCount() - 1; p >= 0; --p) {
    if (paths_[p].segments.empty()) RemovePath(p);
  }
  return Changed(changed);
}

int CCurveNodeEditor::BreakAtSelected() {
  bool changed = false;
  for (int32_t p = PathCount() - 1; p >= 0; --p) {
    CNodePath& path = paths_[p];
    auto& segments = path.segments;
    if (path.closed) {
      const auto first = std::find_if(segments.begin(), segments.end(),
                                      [](const NodeSegment& s) { return s.start_selected != 0; });
      if (first == segments.end()) continue;
      // Turns the cycle so that the selected node becomes both start and end of the opened path:
      // with node 2 of four selected, the segments run 2, 3, 0, 1.
      std::rotate(segments.begin(), first, segments.end());
      path.closed = 0;
      changed = true;
      continue;
    }
    // Cuts from the back so that earlier indices stay valid: four segments with nodes 1 and 3
    // selected become {0}, {1, 2} and {3}. Node 0 is already an open end.
    for (int32_t i = path.Count() - 1; i > 0; --i) {
      if (!paths_[p].segments[i].start_selected) continue;
      CNodePath tail;
      auto& from = paths_[p].segments;
      tail.segments.assign(from.begin() + i, from.end());
      from.erase(from.begin() + i, from.end());
      // This insertion may move every path and leave `path` and `segments` dangling, so the loop
      // body looks up paths_[p] afresh each time.
      paths_.insert(paths_.begin() + p + 1, std::move(tail));
      if (current_ > p) ++current_;
      changed = true;
    }
  }
  for (CNodePath& path : paths_) {
    for (NodeSegment& s : path.segments) ClearFlags(s);
  }
  return Changed(changed);
}

int CCurveNodeEditor::InsertNodeAt(POINT point, IOrvMapper* mapper) {
  // The old selection goes first, so the inserted node ends up as the only one selected.
  DeselectAll();
  NodeHit hit;
  POINT nearest = point;
  double t = 0;
  if (!HitSegment(point, mapper, &hit, &nearest, &t)) return 0;
  auto& segments = paths_[hit.path].segments;
  // A copy, because the original is overwritten by the first half.
  const NodeSegment s = segments[hit.segment];
  std::vector<NodeSegment> halves;
  SplitSelecting(halves, s, t, nearest);
  segments[hit.segment] = halves[0];
  segments.insert(segments.begin() + hit.segment + 1, halves[1]);
  return Changed(true);
}

bool CCurveNodeEditor::Applies(const CNodePath& path) const { return path.selected > 0 || PathCount() == 1; }

void CCurveNodeEditor::AddClosingSegment(CNodePath& path) {
  const NodeSegment& first = path.segments.front();
  const NodeSegment& last = path.segments.back();
  NodeSegment closing;
  // After a Bezier the closing curve mirrors the neighbouring handles, so it leaves and arrives
  // without a corner; a first segment that is a line lends its middle as the handle. After a line
  // the path is closed with a line.
  if (last.IsBezier()) {
    const POINT first_control = first.IsBezier() ? first.control1 : Middle(first.start, first.end);
    closing = Bezier(last.end, Twice(last.end, last.control2), Twice(first.start, first_control), first.start);
  } else {
    closing = Line(last.end, first.start);
  }
  // The new segment touches two existing nodes and must carry their selection, read before
  // push_back can invalidate `first` and `last`.
  closing.start_selected = last.end_selected;
  closing.end_selected = first.start_selected;
  path.segments.push_back(closing);
  path.closed = 1;
}

int CCurveNodeEditor::Join(bool add_closing_segment) {
  bool changed = false;
  for (CNodePath& path : paths_) {
    if (path.closed || path.segments.empty() || !Applies(path)) continue;
    NodeSegment& first = path.segments.front();
    NodeSegment& last = path.segments.back();
    // Read before the ends are changed, since AddClosingSegment may move the segments in memory.
    const bool joint_selected = first.start_selected || last.end_selected;
    if (last.end == first.start) {
      path.closed = 1;
    } else if (add_closing_segment) {
      // A lone line is refused without a closing segment, because pulling its end onto its start
      // would shrink it to a point.
      AddClosingSegment(path);
    } else if (last.IsBezier() || path.Count() >= 2) {
      // The handle moves by the same offset as the end, which keeps its arm's direction and
      // length.
      if (last.IsBezier()) last.control2 = Plus(last.control2, Minus(first.start, last.end));
      else last.control2 = first.start;
      last.end = first.start;
      path.closed = 1;
    } else {
      continue;
    }
    // Must come after `closed` is set, as only then does SelectStart reach the last segment's end
    // as well.
    path.SelectStart(0, joint_selected);
    changed = true;
  }
  return Changed(changed);
}

int CCurveNodeEditor::CloseCurrent() {
  if (current_ < 0) return 0;
  CNodePath& path = paths_[current_];
  if (path.closed || path.segments.empty()) return 0;
  const bool end_selected = path.segments.back().end_selected != 0;
  AddClosingSegment(path);
  // Moves the selection from the old end node to the first node, where the path now closes.
  if (end_selected) {
    path.SelectStart(path.Count() - 1, false);
    path.SelectStart(0, true);
  }
  return Changed(true);
}

void CCurveNodeEditor::OffsetSelected(POINT offset, bool nodes_only) {
  for (CNodePath& path : paths_) {
    for (NodeSegment& s : path.segments) {
      const bool bezier = s.IsBezier();
      // Each segment moves its own copy of a node, so shared nodes stay together only while both
      // their flags agree. Handles travel with their node unless nodes_only is set.
      if (s.start_selected) {
        s.start = Plus(s.start, offset);
        if (bezier && !nodes_only) s.control1 = Plus(s.control1, offset);
      }
      if (s.end_selected) {
        s.end = Plus(s.end, offset);
        if (bezier && !nodes_only) s.control2 = Plus(s.control2, offset);
      }
      if (!bezier) {
        s.control1 = s.start;
        s.control2 = s.end;
      }
    }
  }
}

void CCurveNodeEditor::UpdateCommandStates(IOrvUIManager* manager) {
  int32_t group = -1;
  if (!manager || manager->FindGroup(&GUID_UIDocument, &group) != S_OK || group < 0) return;
  const auto index = static_cast<uint32_t>(group);
  // Normalise raises this flag, so the node type command is fired once after a change and not on
  // every call.
  if (updating_command_states_) {
    manager->FireCommand(index, kCommandNodeTypeBase + static_cast<uint32_t>(node_type_));
    updating_command_states_ = false;
  }
  const auto enable = [&](uint32_t item, bool on) {
    if (on) manager->SetStateBits(index, item, kUIStateEnabled, 1);
    else manager->ClearStateBits(index, item, kUIStateEnabled, 1);
  };
  const bool any = total_selected_ > 0;
  for (uint32_t item : kNodeCommands) enable(item, any);
  // Follows the rule in Applies: with a selection, an open path must hold a selected node; without
  // one, the curve must be a single open path.
  bool join = false;
  if (any) {
    join = std::any_of(paths_.begin(), paths_.end(), [](const CNodePath& p) { return !p.closed && p.selected > 0; });
  } else {
    join = PathCount() == 1 && !paths_[0].closed;
  }
  enable(kCommandJoin, join);
}

void CCurveNodeEditor::Normalise() {
  total_selected_ = 0;
  for (CNodePath& path : paths_) {
    path.Normalise();
    total_selected_ += path.selected;
  }
  // Needs a second pass, because the total is known only once every path has been counted. The
  // node type comes after it, as it depends on that total.
  for (CNodePath& path : paths_) path.total_selected = total_selected_;
  node_type_ = ComputeNodeType();
  updating_command_states_ = true;
}

int CCurveNodeEditor::ComputeNodeType() const {
  if (total_selected_ != 1) return kNodeTypeNone;
  for (const CNodePath& path : paths_) {
    if (path.selected != 1) continue;
    for (int32_t i = 0; i < path.Count(); ++i) {
      const NodeSegment& s = path.segments[i];
      if (!s.start_selected) continue;
      const int32_t previous = path.Previous(i);
      // The start of an open path has only one neighbour and so no type; its final end starts no
      // segment and falls through to the last return.
      if (previous < 0) return kNodeTypeNone;
      const NodeSegment& before = path.segments[previous];
      if (!before.IsBezier() && !s.IsBezier()) return kNodeTypeNone;
      // On a side with a line, the line's far end stands in for the missing handle.
      const POINT p = before.IsBezier() ? before.control2 : before.start;
      const POINT n = s.IsBezier() ? s.control1 : s.end;
      return NodeKind(p, s.start, n);
    }
  }
  return kNodeTypeNone;
}

// Common ending of the editing methods: it refreshes the counts and marks only if something
// changed, and returns 1 or 0 for the caller to pass on.
int CCurveNodeEditor::Changed(bool changed) {
  if (!changed) return 0;
  Normalise();
  return 1;
}
