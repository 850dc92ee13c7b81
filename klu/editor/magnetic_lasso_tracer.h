// SPDX-License-Identifier: GPL-3.0-or-later
// The edge follower of the magnetic lasso and of the tools' edge and corner snapping. Between
// two points it resamples a band of the picture, perpendicular to the segment, into a straight
// strip, measures the edge strength across the band, follows the strongest edge from row to
// row (one column at most per row, favouring the band's middle) and smooths the points found.
// The caller gives a copy of the document's area that GetBandBounds names; the tracer reads
// nothing else.
#pragma once

#include <vector>

#include "kba/kim.h"
#include "platform/win/types.h"

class CMagneticLassoTracer {
 public:
  CMagneticLassoTracer() = default;
  CMagneticLassoTracer(const CMagneticLassoTracer&) = delete;
  CMagneticLassoTracer& operator=(const CMagneticLassoTracer&) = delete;
  ~CMagneticLassoTracer();

  // The picture the band is read from (the caller's) and the document position of its
  // top-left pixel.
  void SetSource(HIMAGE image, int originX, int originY);
  void SetEndpoints(POINT start, POINT end);
  void SetOptions(int bandWidth, int smoothing, int addEndPoint);
  // The document pixels (inclusive) the band can touch: the bounding box of the band's four
  // corners, one pixel wider on each side than half the band.
  RECT GetBandBounds() const;
  // The strip, the followed edge and the smoothing; the number of points (the start point
  // first), 0 on failure. With an array, the points rounded to pixels are copied into it.
  int Trace(std::vector<POINT>* points);
  // The point on the strongest edge across the middle of the segment: 1 and the point, or 0
  // when no edge is strong enough there.
  int FindEdgeNearMiddle(POINT* out);

  // The resampled band (raw) or the edge-strength strip; 0 without a usable segment or source.
  int BuildStrip(int raw);
  // The edge followed through the strip; the number of points, 0 without a strip.
  int TracePath();
  void SmoothPath();
  int PointCount() const { return static_cast<int>(points_.size()); }
  void GetPoints(std::vector<POINT>& out) const;
  // The resampled band of the last raw build (W + 2 columns by L rows, 24 bits), or 0.
  HIMAGE RawStrip() const { return strip_; }
  int StripLength() const { return length_; }
  // The edge strength of strip column `column` (0..W-1) in row `row` (0..L-1).
  int EdgeAt(int column, int row) const { return edges_[static_cast<size_t>(row) * bandWidth_ + column]; }

 private:
  void ReleaseStrip();
  // The best centre-favouring score among the columns lo..hi of the row, a later column
  // winning a tie; -1 for the column when every score is below 0.
  double BestInRow(int row, int lo, int hi, int* column) const;
  void Sample(double x, double y, BYTE out[3]) const;
  bool HasEdges() const { return !edges_.empty(); }

  HIMAGE source_ = 0;
  int originX_ = 0, originY_ = 0;
  HIMAGE strip_ = 0;
  std::vector<BYTE> edges_;
  int startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
  int bandWidth_ = 40;
  int smoothing_ = 10;
  int addEndPoint_ = 0;
  double ux_ = 0.0, uy_ = 0.0;
  int length_ = 0;
  struct FloatPoint {
    float x, y;
  };
  std::vector<FloatPoint> points_;
};
