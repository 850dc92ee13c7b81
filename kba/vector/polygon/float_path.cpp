// SPDX-License-Identifier: GPL-3.0-or-later
// The command list of a float path and its builder operations.
#include "kba/vector/polygon/float_path.h"

#include "kba/vector/polygon/poly_memory.h"

namespace {
// Records drawing calls as a growing list of commands and tracks in two state bits whether a
// subpath is open and whether a chain of quadratic pieces is being filled. Lines, curves and arcs
// go through Begin, which ends the chain and, with no subpath open, turns the call into a move;
// Append stores the command. A chain is a head holding the end point, followed by its control
// points. It must be finished by EndQuadSpline or another drawing call before Close or flattening,
// which drop an unfinished one.
constexpr uint32_t kStateSpline = 1;
constexpr uint32_t kStateOpen = 2;
}  // namespace

CFloatPath::~CFloatPath() {
  PolyFree(commands_);
  PolyFree(polyline_);
}

// Keeps the command block and its capacity for the next path; the weight and origin modes stay as
// set.
void CFloatPath::Reset() {
  count_ = 0;
  state_ = 0;
  spline_head_ = -1;
  open_move_ = -1;
  failed_ = false;
}

int CFloatPath::Append(int kind, float x, float y, float w, bool weighted) {
  // Capacity grows 0, 1, 3, 7, 15, so long paths need few resizes. When growth fails, count_ does
  // not advance and failed_ stays set until the next Reset.
  if (count_ == capacity_ && !PolyResize(commands_, capacity_, 2 * count_ + 1)) {
    failed_ = true;
    return -1;
  }
  PathCommand& c = commands_[count_];
  c = PathCommand{};
  c.kind_flags = kind | (weighted ? kPathWeighted : 0);
  c.polyline_end = -1;
  c.x = x;
  c.y = y;
  c.weight = weighted ? w : 1.0f;
  return count_++;
}

// Ends a chain in progress; answers the index of a move added because no subpath was open
// (the caller then adds nothing more), else -2.
int CFloatPath::Begin(float x, float y, float w, bool weighted) {
  EndQuadSpline();
  // LineTo(5, 5) on an empty path therefore stores one move to (5, 5) and no line. The same
  // happens after Close: drawing does not go on from the closed subpath's start.
  if (state_ & kStateOpen) return -2;
  return weighted ? MoveTo(x, y, w) : MoveTo(x, y);
}

int CFloatPath::MoveTo(float x, float y) { return MoveTo(x, y, 1.0f); }

int CFloatPath::MoveTo(float x, float y, float w) {
  EndQuadSpline();
  if (state_ & kStateOpen) EndSubpath();
  const int index = Append(kPathMove, x, y, w, w != 1.0f);
  if (index < 0) return -1;
  open_move_ = index;
  state_ |= kStateOpen;
  return index;
}

int CFloatPath::LineTo(float x, float y) {
  const int move = Begin(x, y, 1.0f, false);
  return move != -2 ? move : Append(kPathLine, x, y, 1.0f, false);
}

int CFloatPath::LineTo(float x, float y, float w) {
  const int move = Begin(x, y, w, true);
  return move != -2 ? move : Append(kPathLine, x, y, w, true);
}

int CFloatPath::CubicTo(float x, float y, float sx, float sy, float tx, float ty) {
  const int move = Begin(x, y, 1.0f, false);
  if (move != -2) return move;
  const int index = Append(kPathCubic, x, y, 1.0f, false);
  if (index < 0) return -1;
  // The reference is taken only after Append, which may move the array when it grows.
  PathCommand& c = commands_[index];
  c.sx = sx;
  c.sy = sy;
  c.tx = tx;
  c.ty = ty;
  return index;
}

int CFloatPath::ArcTo(float x, float y, float rx, float ry, float angle, bool large_arc, bool sweep) {
  const int move = Begin(x, y, 1.0f, false);
  if (move != -2) return move;
  const int index = Append(kPathArc, x, y, 1.0f, false);
  if (index < 0) return -1;
  PathCommand& c = commands_[index];
  c.rx = rx;
  c.ry = ry;
  c.angle = angle;
  c.large_arc = large_arc ? 1 : 0;
  c.sweep = sweep ? 1 : 0;
  return index;
}

int CFloatPath::QuadSplineTo(float x, float y) {
  const int move = Begin(x, y, 1.0f, false);
  if (move != -2) return move;
  const int index = Append(kPathQuadHead, x, y, 1.0f, false);
  if (index < 0) return -1;
  spline_head_ = index;
  state_ |= kStateSpline;
  return index;
}

int CFloatPath::QuadSplinePoint(float x, float y) { return QuadSplinePoint(x, y, 1.0f); }

int CFloatPath::QuadSplinePoint(float x, float y, float w) {
  if (!(state_ & kStateOpen)) return w != 1.0f ? MoveTo(x, y, w) : MoveTo(x, y);
  if (!(state_ & kStateSpline)) return w != 1.0f ? LineTo(x, y, w) : LineTo(x, y);
  const bool weighted = (commands_[spline_head_].kind_flags & kPathWeighted) != 0;
  const int index = Append(kPathChainPoint, x, y, w, weighted);
  if (index < 0) return -1;
  ++commands_[spline_head_].chain_count;
  return index;
}

int CFloatPath::EndQuadSpline() {
  state_ &= ~kStateSpline;
  spline_head_ = -1;
  return -1;
}

void CFloatPath::CancelQuadSpline() {
  // Cuts the list back to the head, which removes the head and the control points added after it;
  // earlier commands stay.
  if (spline_head_ >= 0) count_ = spline_head_;
  EndQuadSpline();
}

int CFloatPath::ForcePoint() {
  EndQuadSpline();
  if (!(state_ & kStateOpen)) return -1;
  return Append(kPathForcedPoint, 0, 0, 1.0f, false);
}

int CFloatPath::Close() {
  CancelQuadSpline();
  if (!(state_ & kStateOpen)) return -1;
  EndSubpath();
  return Append(kPathClose, 0, 0, 1.0f, false);
}

void CFloatPath::EndSubpath() {
  state_ &= ~kStateOpen;
  open_move_ = -1;
}
