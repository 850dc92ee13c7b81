// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/poly_boolean.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/polygon/float_path.h"

namespace {
// Combines two integer poly-polylines by writing their closed polylines into float paths, running
// the polygon core on these and reading its output path back into a new record. CombinePair is the
// centre: it settles null operands, hides the open polylines of both inputs behind a ClosedView
// while the paths are built, and finally appends copies of them to the result. CreateOutput folds
// CombinePair over a list of inputs and tidies the last result. Inputs are reordered in place but
// stay the caller's, and each non-null result is a new record for the caller to free.
bool HasOperation(MPLOP_OP op) { return op == MPLOP_INTERSECT || op == MPLOP_DIFFERENCE || op == MPLOP_UNION; }

// The default also takes codes that name no operation, so CombinePair must ask HasOperation first.
PolyBoolOp CoreOperation(MPLOP_OP op) {
  switch (op) {
    case MPLOP_INTERSECT:
      return PBO_INTERSECTION;
    case MPLOP_DIFFERENCE:
      return PBO_DIFFERENCE;
    default:
      return PBO_UNION;
  }
}

// What a null input gives; `decided` tells whether the inputs settled the answer.
tagMEGAPPLINE_RT* NullOperand(tagMEGAPPLINE_RT* a, tagMEGAPPLINE_RT* b, MPLOP_OP op, bool* decided) {
  *decided = !a || !b;
  if (!*decided) return nullptr;
  switch (op) {
    case MPLOP_INTERSECT:
      return nullptr;
    case MPLOP_DIFFERENCE:
      return a ? DuplicateMEGAPPLINE(a) : nullptr;
    default:
      // With both inputs null this passes null on, and the copy of null is null.
      return DuplicateMEGAPPLINE(a ? a : b);
  }
}

// While it lives, the record counts only its closed polylines (sorted to the front).
class ClosedView {
 public:
  // The full count has to be read before it is lowered. If both operands are one record, the
  // second view finds only the closed lines, so the open ones are counted once, and destruction in
  // reverse order still ends with the full count.
  explicit ClosedView(tagMEGAPPLINE_RT* mppl) : mppl_(mppl), count_(mppl->count) {
    closed_ = SortMegaPPLineClosedFirst(mppl);
    mppl->count = closed_;
  }
  ~ClosedView() { mppl_->count = count_; }
  ClosedView(const ClosedView&) = delete;
  ClosedView& operator=(const ClosedView&) = delete;
  int Closed() const { return closed_; }
  int Open() const { return count_ - closed_; }
  const tagMEGAPLINE_RT* OpenLine(int i) const { return &mppl_->lines[closed_ + i]; }

 private:
  tagMEGAPPLINE_RT* mppl_;
  int count_;
  int closed_ = 0;
};

// A record taking the lines (moved) of `lines`, with room for `extra` more.
tagMEGAPPLINE_RT* RecordOf(std::vector<tagMEGAPLINE_RT>& lines, size_t extra) {
  // Allocation comes first: if it throws, `lines` still owns every array. The zeroed array always
  // has one entry beyond the lines and the extra room.
  auto* mppl = new tagMEGAPPLINE_RT{new tagMEGAPLINE_RT[lines.size() + extra + 1](), static_cast<int32_t>(lines.size())};
  std::copy(lines.begin(), lines.end(), mppl->lines);
  // Only pointers were copied, so the vector must forget them, or LineList would free arrays the
  // record now owns.
  lines.clear();
  return mppl;
}

void AppendOpenLines(tagMEGAPPLINE_RT*& result, const ClosedView& a, const ClosedView& b) {
  const int open = a.Open() + b.Open();
  // An empty result stays null even when there are open lines to carry.
  if (!result || open == 0) return;
  // The longer array is filled completely before `result` is touched, so a failed copy leaves the
  // caller's record as it was.
  auto* lines = new tagMEGAPLINE_RT[static_cast<size_t>(result->count + open) + 1]();
  std::copy(result->lines, result->lines + result->count, lines);
  int n = result->count;
  try {
    for (const ClosedView* view : {&a, &b})
      for (int i = 0; i < view->Open(); ++i) DuplicateMEGAPLINE(&lines[n++], view->OpenLine(i));
  } catch (...) {
    // `n` already counts the line whose copy threw. Its entry is still zeroed, so deleting it
    // frees nothing.
    for (int i = result->count; i < n; ++i) Delete(lines[i]);
    delete[] lines;
    throw;
  }
  // Just the old array goes; the points and kinds it referred to now belong to the new one.
  delete[] result->lines;
  result->lines = lines;
  result->count = n;
}

// Frees the lines gathered so far when an allocation fails part way.
struct LineList {
  std::vector<tagMEGAPLINE_RT> lines;
  ~LineList() {
    for (tagMEGAPLINE_RT& line : lines) Delete(line);
  }
};

// One polyline being written: points with their kinds.
struct PolylineBuilder {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  void Add(float x, float y, int32_t kind_of_previous) {
    // A point's kind describes the segment that leaves it, which is known only when the next point
    // arrives. Each new point is therefore provisionally the end. A move, a line and a cubic give
    // the kinds 1, 2, 3, 4, 100.
    if (!kinds.empty()) kinds.back() = kind_of_previous;
    points.push_back(POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)});
    kinds.push_back(kKindEnd);
  }
  void Cubic(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    Add(c1x, c1y, kKindCubic);
    Add(c2x, c2y, kKindCubicControl1);
    Add(x, y, kKindCubicControl2);
  }
  void Flush(LineList& out) {
    // A contour of a single point has no segment and is dropped, though the builder is still
    // emptied for the next one.
    if (points.size() >= 2) {
      const size_t n = points.size();
      tagMEGAPLINE_RT line{new POINT[n], nullptr, static_cast<int32_t>(n), 1};
      // Holds the points while the kinds are allocated, so that a throw there doesn't leak them.
      std::unique_ptr<POINT[]> held(line.points);
      line.kinds = new int32_t[n];
      held.release();
      std::copy(points.begin(), points.end(), line.points);
      std::copy(kinds.begin(), kinds.end(), line.kinds);
      out.lines.push_back(line);
    }
    points.clear();
    kinds.clear();
  }
};

// The quadratic pieces of the chain after `head` as exact cubics.
int AppendQuadChain(const CFloatPath* path, int head, float* x, float* y, PolylineBuilder& line) {
  const PathCommand& h = path->Command(head);
  // The head carries the end point and the number of control points, which follow as commands of
  // their own. The count is capped by the commands that are really left.
  const int n = std::min(h.chain_count, path->CommandCount() - head - 1);
  for (int k = 0; k < n; ++k) {
    const PathCommand& c = path->Command(head + 1 + k);
    const bool last = k == n - 1;
    // Between two neighbouring controls the curve passes through their midpoint, so that point
    // ends one piece and starts the next. The last piece ends at the head's point.
    const float bx = last ? h.x : (c.x + path->Command(head + 2 + k).x) / 2;
    const float by = last ? h.y : (c.y + path->Command(head + 2 + k).y) / 2;
    // Each cubic control lies two thirds of the way from an end to the quadratic control: start 0,
    // control 30 and end 60 give 20 and 40.
    line.Cubic(*x + 2 * (c.x - *x) / 3, *y + 2 * (c.y - *y) / 3, bx + 2 * (c.x - bx) / 3, by + 2 * (c.y - by) / 3, bx,
               by);
    *x = bx, *y = by;
  }
  // A chain without controls is a straight line to its end.
  if (n == 0) line.Add(h.x, h.y, kKindLine);
  *x = h.x, *y = h.y;
  return n;
}
}  // namespace

void MegaPPLineToCorePath(const tagMEGAPPLINE_RT* mppl, CFloatPath* path) {
  for (int32_t l = 0; l < mppl->count; ++l) {
    const tagMEGAPLINE_RT& line = mppl->lines[l];
    if (line.count < 1) continue;
    const POINT* p = line.points;
    path->MoveTo(static_cast<float>(p[0].x), static_cast<float>(p[0].y));
    for (int32_t i = 0; i + 1 < line.count;) {
      // A curve kind with too few points behind it falls through to the last branch and becomes a
      // line, so no point beyond the count is read.
      if (line.kinds[i] == kKindCubic && i + 3 < line.count) {
        // The path takes the end point first, then the tangents at both ends, each three times the
        // distance to its control. CorePathToMegaPPLine divides by 3 to undo this: start 10 and
        // control 20 give 30, and 10 + 30 / 3 is 20 again.
        path->CubicTo(static_cast<float>(p[i + 3].x), static_cast<float>(p[i + 3].y),
                      3.0f * static_cast<float>(p[i + 1].x - p[i].x), 3.0f * static_cast<float>(p[i + 1].y - p[i].y),
                      3.0f * static_cast<float>(p[i + 3].x - p[i + 2].x),
                      3.0f * static_cast<float>(p[i + 3].y - p[i + 2].y));
        i += 3;
      } else if (line.kinds[i] == kKindQuadratic && i + 2 < line.count) {
        path->QuadSplineTo(static_cast<float>(p[i + 2].x), static_cast<float>(p[i + 2].y));
        path->QuadSplinePoint(static_cast<float>(p[i + 1].x), static_cast<float>(p[i + 1].y));
        path->EndQuadSpline();
        i += 2;
      } else {
        path->LineTo(static_cast<float>(p[i + 1].x), static_cast<float>(p[i + 1].y));
        ++i;
      }
    }
    // Open polylines would be closed here too, which is why CombinePair hides them first.
    path->Close();
  }
}

tagMEGAPPLINE_RT* CorePathToMegaPPLine(const CFloatPath* path) {
  LineList out;
  PolylineBuilder line;
  // The current point, kept in float because cubic tangents are relative to it; the builder's own
  // points are already truncated.
  float x = 0, y = 0;
  for (int i = 0; i < path->CommandCount(); ++i) {
    const PathCommand& c = path->Command(i);
    switch (c.Kind()) {
      case kPathMove:
        // Writes out a contour that was not closed before this move; after a close there is
        // nothing left to write.
        line.Flush(out);
        line.Add(c.x, c.y, kKindLine);
        x = c.x, y = c.y;
        break;
      case kPathLine:
      // An arc command is reduced to a straight line to its end point.
      case kPathArc:
        line.Add(c.x, c.y, kKindLine);
        x = c.x, y = c.y;
        break;
      case kPathCubic:
        line.Cubic(x + c.sx / 3, y + c.sy / 3, c.x - c.tx / 3, c.y - c.ty / 3, c.x, c.y);
        x = c.x, y = c.y;
        break;
      case kPathQuadHead:
        // Skips the control commands just read, so the loop goes on with the first command after
        // the chain.
        i += AppendQuadChain(path, i, &x, &y, line);
        break;
      case kPathClose:
        line.Flush(out);
        break;
      default:
        break;
    }
  }
  line.Flush(out);
  if (out.lines.empty()) return nullptr;
  return RecordOf(out.lines, 0);
}

tagMEGAPPLINE_RT* MEGAPPLINE_Operator::CombinePair(tagMEGAPPLINE_RT* a, tagMEGAPPLINE_RT* b, MPLOP_OP op) {
  bool decided = false;
  tagMEGAPPLINE_RT* settled = NullOperand(a, b, op, &decided);
  // `settled` is null when nothing was decided, so two real inputs with an unknown code give null.
  if (decided || !HasOperation(op)) return settled;
  // Both views must live until the open lines are copied, since they know where these lie; every
  // return then restores the counts.
  const ClosedView closed_a(a), closed_b(b);
  if (closed_a.Closed() == 0 || closed_b.Closed() == 0) return nullptr;
  tagMEGAPPLINE_RT* result = nullptr;
  try {
    CFloatPath paths[2];
    const tagMEGAPPLINE_RT* inputs[2] = {a, b};
    for (int i = 0; i < 2; ++i) MegaPPLineToCorePath(inputs[i], &paths[i]);
    CFloatPath output;
    if (paths[0].Failed() || paths[1].Failed() ||
        core_.Combine(&paths[0], &paths[1], CoreOperation(op), &output) == PGS_OUT_OF_MEMORY)
      return nullptr;
    result = CorePathToMegaPPLine(&output);
    AppendOpenLines(result, closed_a, closed_b);
    return result;
  } catch (const std::bad_alloc&) {
    // Reached with a non-null result when appending the open lines ran out of memory.
    Delete(result);
    return nullptr;
  }
}

tagMEGAPPLINE_RT* CombineMegaPPLines(tagMEGAPPLINE_RT* a, tagMEGAPPLINE_RT* b, MPLOP_OP op) {
  try {
    MEGAPPLINE_Operator operation;
    return operation.CombinePair(a, b, op);
  } catch (const std::bad_alloc&) {
    // Catches what CombinePair's own handler does not cover, such as a failed copy for a null
    // operand.
    return nullptr;
  }
}

tagMEGAPPLINE_RT* MEGAPPLINE_Operator::CreateOutput(tagMEGAPPLINE_RT** first, int firstCount,
                                                    tagMEGAPPLINE_RT** second, int secondCount, MPLOP_OP op) {
  if (!first) return nullptr;
  const bool difference = op == MPLOP_DIFFERENCE;
  if (difference ? firstCount < 1 || secondCount < 1 || !second : firstCount < 2) return nullptr;
  // A difference subtracts every entry of `second` in turn, (A - B) - C, while the other
  // operations fold the rest of `first` into its first entry.
  tagMEGAPPLINE_RT** others = difference ? second : first + 1;
  const int other_count = difference ? secondCount : firstCount - 1;
  tagMEGAPPLINE_RT* r = CombinePair(first[0], others[0], op);
  for (int i = 1; i < other_count && r; ++i) {
    tagMEGAPPLINE_RT* next = CombinePair(r, others[i], op);
    // Each step returns a new record, never `r` itself, so the intermediate one can go. A null
    // result ends the loop.
    Delete(r);
    r = next;
  }
  if (!r) return nullptr;
  for (int32_t i = 0; i < r->count; ++i) {
    // Repeated points go first, so the closing flag is judged on the final points.
    PolyRemoveDuplicates(r->lines[i]);
    PolyCloseFlag(r->lines[i]);
  }
  return r;
}
