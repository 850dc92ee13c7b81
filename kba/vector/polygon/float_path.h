// SPDX-License-Identifier: GPL-3.0-or-later
// CFloatPath: an outline as a list of single-precision drawing commands (moves, lines, cubic
// curves given by end point and Hermite tangents, elliptic arcs, chains of quadratic pieces,
// close and forced points), with its builder operations and its flattened polyline, whose
// points may carry the command and curve parameter they come from.
#pragma once

#include <cstdint>

class CPolyGraph;

enum PathCommandKind : int {
  kPathMove = 0,
  kPathLine = 1,
  kPathCubic = 2,
  kPathQuadHead = 3,
  kPathArc = 4,
  kPathClose = 5,
  kPathChainPoint = 6,
  kPathForcedPoint = 7,
};
constexpr int kPathKindMask = 0xF;
constexpr int kPathWeighted = 0x10000;

// One command; the fields its kind does not use stay 0. A cubic from P0 to (x, y) is the
// Hermite curve with start tangent (sx, sy) and end tangent (tx, ty); a quadratic spline head
// counts its chain points, which follow it; a chain point's control point is (x, y).
struct PathCommand {
  int kind_flags;
  int polyline_end;  // the polyline point that ends the command, -1 until flattened
  float x, y;
  float sx, sy, tx, ty;
  int chain_count;
  float rx, ry, angle;
  uint8_t large_arc, sweep;
  float weight;
  int Kind() const { return kind_flags & kPathKindMask; }
};

enum PolylinePointKind : int { kPolylineOrdinary = 0, kPolylineMoveTo = 1, kPolylineForced = 2 };

// A polyline point; weight, command and parameter mean something only in the path's
// weighted and origin modes.
struct PolylinePoint {
  int kind;
  float x, y;
  float weight;
  int command;
  float t;
};

class CFloatPath {
 public:
  CFloatPath() = default;
  ~CFloatPath();
  CFloatPath(const CFloatPath&) = delete;
  CFloatPath& operator=(const CFloatPath&) = delete;

  void Reset();
  // Each answers the index of the command added, or -1 (also when memory ran out: Failed()).
  int MoveTo(float x, float y);
  int LineTo(float x, float y);
  int CubicTo(float x, float y, float sx, float sy, float tx, float ty);
  int ArcTo(float x, float y, float rx, float ry, float angle, bool large_arc, bool sweep);
  int QuadSplineTo(float x, float y);
  int QuadSplinePoint(float x, float y);
  int MoveTo(float x, float y, float w);
  int LineTo(float x, float y, float w);
  int QuadSplinePoint(float x, float y, float w);
  int EndQuadSpline();
  void CancelQuadSpline();
  int ForcePoint();
  int Close();
  void EndSubpath();

  void SetWeighted(bool on);
  void SetWithOrigins(bool on);
  bool Weighted() const { return weighted_; }
  bool WithOrigins() const { return with_origins_; }

  void Flatten(float threshold);
  void FlattenWithOrigins(float threshold);
  int AddPolylinePoint(float x, float y, float w, int command, float t, bool move_to);
  int AddForcedPolylinePoint();

  // Adds the flattened path to `graph` as points and edges tagged with `path_id`.
  void BuildGraph(CPolyGraph* graph, int path_id, bool append, bool close);

  int CommandCount() const { return count_; }
  const PathCommand& Command(int i) const { return commands_[i]; }
  int PolylineCount() const { return polyline_count_; }
  const PolylinePoint& Point(int i) const { return polyline_[i]; }
  // Memory could not be obtained since the last Reset; the path is then incomplete.
  bool Failed() const { return failed_; }
  void MarkFailed() { failed_ = true; }

 private:
  int Append(int kind, float x, float y, float w, bool weighted);
  int Begin(float x, float y, float w, bool weighted);
  void ResetPolyline(int expected);
  void FlattenCommands(float threshold, bool origins);
  void FlattenCubic(float px, float py, float sx, float sy, float qx, float qy, float tx, float ty, float pw, float qw,
                    int levels, float threshold, int command, float t0, float t1);
  void FlattenQuadratic(float ax, float ay, float cx, float cy, float bx, float by, float wa, float wc, float wb,
                        int levels, float threshold, int command, float t0, float t1);
  void SampleArc(float x0, float y0, float w0, const PathCommand& arc, int command);

  uint32_t state_ = 0;
  int capacity_ = 0;
  int count_ = 0;
  PathCommand* commands_ = nullptr;
  int spline_head_ = -1;
  int open_move_ = -1;
  bool weighted_ = false;
  bool with_origins_ = false;
  bool failed_ = false;
  int polyline_count_ = 0;
  int polyline_capacity_ = 0;
  PolylinePoint* polyline_ = nullptr;
};

// The start and end angles of the arc from (x0, y0) to (x1, y1) on the ellipse of radii rx, ry
// rotated by `angle`, chosen by the two flags; the chord is not limited when `limit_chord` is off.
void ArcAngles(float x0, float y0, float x1, float y1, float rx, float ry, float angle, bool large_arc, bool sweep,
               bool limit_chord, double* start, double* end, double* cx, double* cy);
