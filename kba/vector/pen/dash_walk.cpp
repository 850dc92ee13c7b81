// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/dash_walk.h"

#include <algorithm>

#include "kba/vector/pen/piece_math.h"

namespace {

using namespace pen_math;

// Where a walk along one segment stands: the run in progress has `remaining` left and moves by
// `step` when it ends inside the segment.
struct RunState {
  float remaining = 0;
  bool continuing = false;
};

void NextRun(DashWalk& walk) { walk.index = (walk.index + 1) % walk.count; }

// The piece of one dash between the offset edges: p and q on edge b, `across` to edge a.
struct DashPiece {
  tagFPOINT p, q;       // q is the segment's end on edge b for a tail piece
  tagFPOINT across;     // edge b to edge a
  tagFPOINT e;          // the cap's reach along the segment
  bool start_cap;
};

tagFPOINT Over(tagFPOINT p, const DashPiece& piece) { return Add(p, piece.across); }

// A dash that ends inside its segment, with its end cap.
void DrawInnerDash(const DashPiece& d, int32_t cap, WidePieceSink& sink) {
  const tagFPOINT s = Sub(d.p, d.e), e = Add(d.q, d.e);
  switch (cap) {
    case kCapSquare:
      if (d.start_cap)
        Emit(sink, {Over(s, d), s, e, Over(e, d)});
      else
        Emit(sink, {Over(d.p, d), d.p, e, Over(e, d)});
      return;
    case kCapRound:
      if (d.start_cap) EmitCurve(sink, d.p, s, Over(s, d), Over(d.p, d));
      EmitCurve(sink, d.q, e, Over(e, d), Over(d.q, d));
      break;
    case kCapPointed: {
      const tagFPOINT tip_e = Mid(e, Over(e, d));
      if (d.start_cap)
        Emit(sink, {d.p, Mid(s, Over(s, d)), Over(d.p, d), Over(d.q, d), tip_e, d.q});
      else
        Emit(sink, {d.p, Over(d.p, d), Over(d.q, d), tip_e, d.q});
      return;
    }
    default: break;
  }
  Emit(sink, {d.p, d.q, Over(d.q, d), Over(d.p, d)});
}

// A dash that runs to the segment's end (q, with `end_a` across), without an end cap there.
void DrawTailDash(const DashPiece& d, tagFPOINT end_a, int32_t cap, WidePieceSink& sink) {
  const tagFPOINT s = Sub(d.p, d.e);
  if (d.start_cap && cap == kCapSquare) return Emit(sink, {s, d.q, end_a, Over(s, d)});
  if (d.start_cap && cap == kCapPointed) return Emit(sink, {Mid(s, Over(s, d)), d.p, d.q, end_a, Over(d.p, d)});
  if (d.start_cap && cap == kCapRound) EmitCurve(sink, d.p, s, Over(s, d), Over(d.p, d));
  Emit(sink, {d.p, d.q, end_a, Over(d.p, d)});
}

// The end cap of the last dash at the end of an open contour; p is where the tail dash began.
void DrawFinalCap(const DashPiece& d, tagFPOINT end_a, int32_t cap, WidePieceSink& sink) {
  const tagFPOINT e = Add(d.q, d.e);
  switch (cap) {
    case kCapSquare: Emit(sink, {Over(e, d), e, d.q, end_a}); break;
    case kCapRound: EmitCurve(sink, d.q, e, Over(e, d), end_a); break;
    case kCapPointed: Emit(sink, {d.p, Over(d.p, d), end_a, Mid(e, Over(e, d)), d.q}); break;
    default: break;
  }
}

}  // namespace

DashWalk StartDashWalk(uint32_t dash0, uint32_t dash1) {
  DashWalk walk;
  walk.count = CreatePatternArray(dash0, dash1, walk.runs);
  return walk;
}

bool DashGapsInvisible(const DashWalk& walk, float unit, uint32_t hairline_width) {
  int32_t longest_gap = 0;
  for (int i = 1; i < walk.count; i += 2) longest_gap = std::max(longest_gap, walk.runs[i]);
  const float width = hairline_width ? static_cast<float>(hairline_width) : 1.0f;
  return longest_gap * (unit / width) <= 1.0f;
}

void WalkThinDashes(const tagFPOINT* points, int n, float unit, DashWalk& walk, LinePieceSink& sink) {
  if (n < 2) return;
  RunState run;
  for (int j = 0; j + 1 < n; ++j) {
    const tagFPOINT from = points[j], to = points[j + 1];
    const float length = static_cast<float>(Length(Sub(to, from)));
    if (length == 0) continue;
    if (!(unit > 0)) {
      sink.LinePiece(from, to);
      continue;
    }
    const tagFPOINT unit_step = Scale(Sub(to, from), unit / length);
    tagFPOINT step = run.continuing ? Scale(unit_step, run.remaining / unit) : Scale(unit_step, walk.runs[walk.index]);
    float r = run.continuing ? run.remaining : walk.runs[walk.index] * unit;
    tagFPOINT cur = from;
    float rest = length;
    while (r <= rest) {
      const tagFPOINT end = Add(cur, step);
      rest -= r;
      if (walk.index % 2 == 0) sink.LinePiece(cur, end);
      cur = end;
      NextRun(walk);
      r = walk.runs[walk.index] * unit;
      step = Scale(unit_step, walk.runs[walk.index]);
    }
    if (walk.index % 2 == 0) sink.LinePiece(cur, to);
    run = {r - rest, true};
  }
}

void WalkWideDashes(const tagFPOINT* points, int n, ContourEnds ends, const WidePen& pen, DashWalk& walk,
                    WidePieceSink& sink) {
  if (n < 2) return;
  const OffsetEdges edges = BuildContourEdges(points, n, pen);
  const float w = pen.width;
  RunState run;
  for (int j = 0; j + 1 < n; ++j) {
    const tagFPOINT b0 = edges.b[2 * j], b1 = edges.b[2 * j + 1], a1 = edges.a[2 * j + 1];
    const float length = static_cast<float>(Length(Sub(b1, b0)));
    if (length == 0) continue;
    const tagFPOINT d = Scale(Sub(b1, b0), w / length);
    DashPiece piece{b0, b1, Sub(edges.a[2 * j], b0), CapReach(d, pen.cap), !run.continuing};
    float r = run.continuing ? run.remaining : walk.runs[walk.index] * w;
    tagFPOINT step = run.continuing ? Scale(d, run.remaining / w) : Scale(d, walk.runs[walk.index]);
    float rest = length;
    while (r <= rest) {
      piece.q = Add(piece.p, step);
      rest -= r;
      if (walk.index % 2 == 0) DrawInnerDash(piece, pen.cap, sink);
      NextRun(walk);
      r = walk.runs[walk.index] * w;
      step = Scale(d, walk.runs[walk.index]);
      piece.p = piece.q;
      piece.start_cap = true;
    }
    piece.q = b1;
    const bool dash_runs_on = walk.index % 2 == 0;
    if (dash_runs_on) DrawTailDash(piece, a1, pen.cap, sink);
    run = {r - rest, true};
    if (!dash_runs_on) continue;
    const bool last = j == n - 2;
    if (!last || ends == ContourEnds::kClosed)
      DrawWideJoin(JointAfter(edges, points, n, j, last ? 0 : j + 1), pen, true, sink);
    else if (ends == ContourEnds::kOpen)
      DrawFinalCap(piece, a1, pen.cap, sink);
  }
}
