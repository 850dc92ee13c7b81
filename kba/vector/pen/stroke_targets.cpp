// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/stroke_targets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/pdf/export_sink.h"
#include "platform/gdi/draw.h"

namespace {

// Turns the stroker's pieces into GDI calls, sink calls or a growing rectangle, with one target
// class for each. The device and bounds targets share the same rounding and integer flattening for
// filled pieces, so the box is measured from the very points that would be filled. The export
// target passes polygons, curves and line pieces on in floats. DrawThinSolidContour works above
// the targets and hands any of them ready integer points.
constexpr int kChunkStep = 256;
// Points of a flattened cubic at the most: 32 intervals.
constexpr int kMostCurvePoints = 33;

// The cast cuts toward zero after the half is added, so 2.5 becomes 3 but -2.5 becomes -2. Adding
// in double keeps the half from being lost on large floats.
int ToDevice(float v) { return static_cast<int>(static_cast<double>(v) + 0.5); }
POINT ToDevice(tagFPOINT p) { return {ToDevice(p.x), ToDevice(p.y)}; }
// Unlike ToDevice, this takes -2.5 to -3.
int HalfAwayFromZero(float v) { return static_cast<int>(std::lround(v)); }

std::vector<POINT> ToDevice(const tagFPOINT* points, int count) {
  std::vector<POINT> out(count);
  for (int i = 0; i < count; ++i) out[i] = ToDevice(points[i]);
  return out;
}

// The curved piece's outline: its cubic flattened in integers, closed by its chord.
int FlattenCurve(const tagFPOINT* controls, POINT* out) {
  const POINT ints[4] = {ToDevice(controls[0]), ToDevice(controls[1]), ToDevice(controls[2]), ToDevice(controls[3])};
  return RenderBezierInt(ints, out);
}

bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

void DeviceStrokeTarget::Polygon(const tagFPOINT* points, int count) {
  const std::vector<POINT> ints = ToDevice(points, count);
  ::Polygon(dc_, ints.data(), count);
}

void DeviceStrokeTarget::Curve(const tagFPOINT* controls) {
  POINT outline[kMostCurvePoints];
  ::Polygon(dc_, outline, FlattenCurve(controls, outline));
}

void DeviceStrokeTarget::LinePiece(tagFPOINT from, tagFPOINT to) {
  // LineTo starts at the current position, so it has to be moved for each piece; GDI leaves out
  // the end pixel itself.
  MoveToEx(dc_, ToDevice(from.x), ToDevice(from.y), nullptr);
  LineTo(dc_, ToDevice(to.x), ToDevice(to.y));
}

void DeviceStrokeTarget::IntPolyline(const POINT* points, int count) { ::Polyline(dc_, points, count); }

void ExportStrokeTarget::Polygon(const tagFPOINT* points, int count) { sink_->Polygon(points, count); }

void ExportStrokeTarget::Curve(const tagFPOINT* controls) {
  // The cubic is flattened in floats here, without the rounding that the other two targets apply
  // to its control points.
  tagFPOINT outline[kMostCurvePoints];
  sink_->Polygon(outline, RenderBezier(controls, outline));
}

void ExportStrokeTarget::LinePiece(tagFPOINT from, tagFPOINT to) {
  const tagFPOINT ends[2] = {from, to};
  sink_->Polyline(ends, 2);
}

void ExportStrokeTarget::IntPolyline(const POINT* points, int count) { sink_->Polyline(points, count); }

void BoundsStrokeTarget::Extend(const POINT* points, int count, int margin) {
  for (int i = 0; i < count; ++i) {
    const POINT p = points[i];
    // While the box is empty, the origin stands for no point.
    if (IsEmpty(*bounds_) && p.x == 0 && p.y == 0) continue;
    // A point (10, 20) with margin 1 gives the box 9, 19, 11, 21.
    const RECT box{p.x - margin, p.y - margin, p.x + margin, p.y + margin};
    // The first box replaces the zeros. Taking the minimum and maximum with them would pull the
    // origin into the bounds.
    if (IsEmpty(*bounds_)) {
      *bounds_ = box;
      continue;
    }
    bounds_->left = std::min(bounds_->left, box.left);
    bounds_->top = std::min(bounds_->top, box.top);
    bounds_->right = std::max(bounds_->right, box.right);
    bounds_->bottom = std::max(bounds_->bottom, box.bottom);
  }
}

void BoundsStrokeTarget::Polygon(const tagFPOINT* points, int count) {
  const std::vector<POINT> ints = ToDevice(points, count);
  // Filled pieces are measured by their points alone; the margin is for thin lines.
  Extend(ints.data(), count, 0);
}

void BoundsStrokeTarget::Curve(const tagFPOINT* controls) {
  POINT outline[kMostCurvePoints];
  Extend(outline, FlattenCurve(controls, outline), 0);
}

void BoundsStrokeTarget::LinePiece(tagFPOINT from, tagFPOINT to) {
  const POINT ends[2] = {{HalfAwayFromZero(from.x), HalfAwayFromZero(from.y)},
                         {HalfAwayFromZero(to.x), HalfAwayFromZero(to.y)}};
  Extend(ends, 2, margin_);
}

void BoundsStrokeTarget::IntPolyline(const POINT* points, int count) { Extend(points, count, margin_); }

void BoundsStrokeTarget::OutlinePoints(const tagFPOINT* points, int count) {
  for (int i = 0; i < count; ++i) {
    const POINT p{HalfAwayFromZero(points[i].x), HalfAwayFromZero(points[i].y)};
    Extend(&p, 1, 0);
  }
}

void DrawThinSolidContour(const tagFPOINT* points, int count, StrokeTarget& target) {
  if (count <= 0) return;
  const std::vector<POINT> ints = ToDevice(points, count);
  if (count <= kChunkStep) return target.IntPolyline(ints.data(), count);
  // For 600 points this gives 343 / 256 + 1 = 2 polylines, starting at points 0 and 256, and the
  // rest starts at 512 with 88 points. The rest holds 1 to 256 points.
  const int chunks = (count - (kChunkStep + 1)) / kChunkStep + 1;
  // The extra point of each polyline is the first of the next one; without it the segment between
  // them would be missing.
  for (int c = 0; c < chunks; ++c) target.IntPolyline(ints.data() + c * kChunkStep, kChunkStep + 1);
  target.IntPolyline(ints.data() + chunks * kChunkStep, count - chunks * kChunkStep);
}
