// SPDX-License-Identifier: GPL-3.0-or-later
// Wide-line geometry: a pen wider than about a device pixel is drawn as filled pieces, one
// quadrilateral per segment between the two offset edges, a cap at each end of an open contour
// and pieces at every joint. Each piece goes out on its own as soon as it is built, so pieces
// overlap; filling each one gives the stroke.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim_morph.h"

// Where the pieces go: polygons of float points, and curved pieces, one cubic of four control
// points closed by its chord (round caps and joins).
class WidePieceSink {
 public:
  virtual ~WidePieceSink() = default;
  virtual void Polygon(const tagFPOINT* points, int count) = 0;
  virtual void Curve(const tagFPOINT* controls) = 0;
};

enum WideJoin : int32_t { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
enum WideCap : int32_t { kCapFlat = 0, kCapSquare = 1, kCapRound = 2, kCapPointed = 3 };

// The pen as the wide pieces need it, in device units.
struct WidePen {
  int32_t join = kJoinMiter;
  int32_t cap = kCapFlat;
  uint32_t miter_limit = 0;  // pen widths from the vertex to the miter point
  float width = 0;
  float nib_angle = 0;     // radians
  float nib_stretch = 1;   // exactly 1: a round nib
};

// How a contour ends: without its path a contour has neither caps nor a closing join. A closed
// contour repeats its first point at its end.
enum class ContourEnds { kNone, kOpen, kClosed };

// Strokes one contour of n points; fewer than two points draw nothing.
void StrokeWideContour(const tagFPOINT* points, int n, ContourEnds ends, const WidePen& pen, WidePieceSink& sink);

// The pieces at the joint of segment j (edge points a0 to a3 and b0 to b3, see the source) around
// vertex `vertex`, whose turn is read from the centre points before, at and after it. With
// `always_bevel` the bevel piece is drawn also where the segments are collinear (dash walks).
struct JointEdges {
  tagFPOINT a[4];
  tagFPOINT b[4];
  tagFPOINT before, vertex, after;
};
void DrawWideJoin(const JointEdges& joint, const WidePen& pen, bool always_bevel, WidePieceSink& sink);

// The offset edges of a contour of n >= 2 points: 2(n - 1) points each, segment j from 2j.
struct OffsetEdges {
  std::vector<tagFPOINT> a, b;
};
OffsetEdges BuildContourEdges(const tagFPOINT* points, int n, const WidePen& pen);
// The joint after segment j, with segment k following it (j + 1, or 0 for the closing joint).
JointEdges JointAfter(const OffsetEdges& edges, const tagFPOINT* points, int n, int j, int k);
