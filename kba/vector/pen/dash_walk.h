// SPDX-License-Identifier: GPL-3.0-or-later
// Dash walks: contours walked along a pen's run list. Thin pens give line pieces; wide pens give
// per dash a filled piece between the offset edges with the pen's cap at each dash end and its
// join where a dash runs over a vertex. The run index carries on from contour to contour; each
// contour starts with the full length of the run at that index.
#pragma once

#include "kba/vector/geometry/dash_pattern.h"
#include "kba/vector/pen/wide_line.h"

class LinePieceSink {
 public:
  virtual ~LinePieceSink() = default;
  virtual void LinePiece(tagFPOINT from, tagFPOINT to) = 0;
};

// The run list of one stroke and where its walk stands.
struct DashWalk {
  int32_t runs[kMaxDashRuns] = {};
  int count = 0;
  int index = 0;
};
DashWalk StartDashWalk(uint32_t dash0, uint32_t dash1);

// Whether a thin pen's longest gap, `unit` device pixels per position, stays within one pixel of
// a hairline `hairline_width` pixels wide (0 counts as 1): such a pen draws solid.
bool DashGapsInvisible(const DashWalk& walk, float unit, uint32_t hairline_width);

// One position is `unit` device pixels. A unit of no length cannot dash: every segment is drawn
// as one piece. Segments of no length are passed over.
void WalkThinDashes(const tagFPOINT* points, int n, float unit, DashWalk& walk, LinePieceSink& sink);
// One position is the pen's width.
void WalkWideDashes(const tagFPOINT* points, int n, ContourEnds ends, const WidePen& pen, DashWalk& walk,
                    WidePieceSink& sink);
