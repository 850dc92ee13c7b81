// SPDX-License-Identifier: GPL-3.0-or-later
// The path of a device context: between BeginPath and EndPath the line and curve calls
// add their points to it instead of drawing; FillPath, StrokePath and StrokeAndFillPath
// then draw it once and discard it. Points are kept in surface coordinates, curves
// already flattened into lines.
#pragma once

#include <span>
#include <vector>

#include "platform/win/types.h"

namespace kp::gdi {

struct PathFigure {
  std::vector<POINT> points;
  bool closed = false;
};

class DcPath {
 public:
  enum class Phase { kNone, kRecording, kReady };

  Phase State() const { return phase_; }
  bool Recording() const { return phase_ == Phase::kRecording; }

  // BeginPath: any earlier path is dropped.
  void Begin();
  // EndPath: the recorded figures become the path to draw.
  void End() { phase_ = Phase::kReady; }
  // Drops the path after drawing it.
  void Discard();

  // A new figure from `at` (MoveToEx).
  void MoveTo(POINT at);
  // Lines from the current point to each of `points`; a figure starts at `from` when none
  // is open (LineTo without MoveToEx).
  void LineTo(POINT from, std::span<const POINT> points);
  // Cubic curves from the current point through each triple of `points` (control, control,
  // end), flattened to within a quarter pixel.
  void BezierTo(POINT from, std::span<const POINT> points);
  // Closes the open figure; a later line starts a new figure at the figure's end.
  void CloseFigure();
  // A closed figure through `points` (Polygon, PolyPolygon); the open figure stays as it was
  // closed or left.
  void AddClosedFigure(std::span<const POINT> points);

  const std::vector<PathFigure>& Figures() const { return figures_; }

 private:
  PathFigure& OpenFigure(POINT from);

  Phase phase_ = Phase::kNone;
  std::vector<PathFigure> figures_;
  bool figure_open_ = false;
};

// Appends the points of the cubic curve p0..p3 after p0, flattened so that no point of the
// curve lies farther than `tolerance` pixels from the lines; the last point is p3.
struct CurvePoint {
  double x;
  double y;
};
void FlattenCubic(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3, double tolerance,
                  std::vector<POINT>& out);

}  // namespace kp::gdi
