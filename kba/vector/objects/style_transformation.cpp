// SPDX-License-Identifier: GPL-3.0-or-later
// The style transformation of the drawing objects: a gradient or transparency that turns with
// its object gets the matrix's rotation, a pen that scales with its object the matrix's scale.
#include <cmath>
#include <numbers>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/objects/std_shape_obj.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kAngleTolerance = kPi / 10000;
constexpr double kScaleTolerance = 0.02;
constexpr int32_t kReferenceWidth = 25400;  // one inch, for geometry without width or height

// Style data fields read here: a fill's kind, flags and angle, a pen's flags and width.
constexpr uint32_t kFillKindAt = 4;
constexpr uint32_t kFillFlagsAt = 8;
constexpr uint32_t kFillAngleAt = 32;
constexpr uint32_t kPenFlagsAt = 4;
constexpr uint32_t kPenWidthAt = 20;
constexpr uint32_t kTurnsWithObject = 0x1;

bool FillTurns(IOrvStyleManager* manager, uint32_t id) {
  const void* data = StyleData(manager, id);
  if (!data || !(RecordGet<uint32_t>(data, kFillFlagsAt) & kTurnsWithObject)) return false;
  const int32_t kind = RecordGet<int32_t>(data, kFillKindAt);
  return kind == 2 || kind == 4 || kind == 5 || kind == 6;
}

bool PenScales(IOrvStyleManager* manager, uint32_t id) {
  const void* data = StyleData(manager, id);
  return data && (RecordGet<uint32_t>(data, kPenFlagsAt) & kTurnsWithObject);
}

struct Point2 {
  double x, y;
};

// The matrix applied in double precision: a pen's width follows the measured scale, which single
// precision would put a hair below 1 for a plain turn.
Point2 Map(const tagTRANSFORMMATRIX2D& m, const Point2& p) {
  return {p.x * m.m11 + p.y * m.m21 + m.dx, p.x * m.m12 + p.y * m.m22 + m.dy};
}

// An angle of the engine's sense (growing toward decreasing y) in (-π, π].
double Direction(const Point2& from, const Point2& to) { return std::atan2(-(to.y - from.y), to.x - from.x); }

// The difference of two angles brought into (-π, π].
double Turn(double a, double b) {
  double d = std::remainder(a - b, 2 * kPi);
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

double Distance(const Point2& a, const Point2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

int Sign(double v) { return (v > 0) - (v < 0); }

int Orientation(const Point2& c, const Point2& r, const Point2& t) {
  return Sign(Sign(t.y - c.y) * Sign(r.x - c.x) - Sign(t.x - c.x) * Sign(r.y - c.y));
}

}  // namespace

MeasuredTurn CStdShapeObj::MeasureRotationScale(const tagTRANSFORMMATRIX2D* matrix) {
  MeasuredTurn turn;
  RECT box{};
  if (GetBounds(&box, kBoundsGeometry) != S_OK) return turn;
  if (box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0) return turn;
  if (box.right == box.left) box.right = box.left + kReferenceWidth;
  if (box.bottom == box.top) box.bottom = box.top + kReferenceWidth;
  const double cx = (static_cast<double>(box.left) + box.right) / 2;
  const double cy = (static_cast<double>(box.top) + box.bottom) / 2;
  const Point2 c{cx, cy}, r{static_cast<double>(box.right), cy}, t{cx, static_cast<double>(box.top)};
  const Point2 c2 = Map(*matrix, c), r2 = Map(*matrix, r), t2 = Map(*matrix, t);
  const double a1 = Direction(c2, r2), a2 = Direction(c2, t2);
  // The two axes stay at right angles unless the matrix shears. The difference is taken round the
  // circle: an object turned past a right angle has its axes on both sides of the cut at π.
  const double between = Turn(a2, a1);
  if (std::abs(std::abs(between) - kPi / 2) > kAngleTolerance) return turn;
  const double u = Distance(c2, r2) / Distance(c, r);
  if (std::abs(u - Distance(c2, t2) / Distance(c, t)) < kScaleTolerance) turn.scale = u;
  if (Orientation(c, r, t) != Orientation(c2, r2, t2)) {
    turn.angle = a1;
    turn.mirrors = true;
  } else if (std::abs(Turn(between, kPi / 2)) < kAngleTolerance) {
    turn.angle = a1;
  }
  return turn;
}

bool CStdShapeObj::TransformStyles(const tagTRANSFORMMATRIX2D* matrix) {
  if (fill_id_ == kNoStyle && pen_id_ == kNoStyle && transparency_id_ == kNoStyle) return false;
  IOrvStyleManager* manager = StyleManager();
  if (!manager) return false;
  const bool fill = fill_id_ != kNoStyle && FillTurns(manager, fill_id_);
  const bool transparency = transparency_id_ != kNoStyle && FillTurns(manager, transparency_id_);
  const bool pen = pen_id_ != kNoStyle && PenScales(manager, pen_id_);
  if (!fill && !transparency && !pen) {
    manager->Release();
    return false;
  }
  const MeasuredTurn turn = MeasureRotationScale(matrix);
  RecordDataUndo(0);
  const auto rotate = [&](IOrvStyle*, void* data) {
    const double old = RecordGet<float>(data, kFillAngleAt);
    double angle = turn.mirrors ? turn.angle - old : turn.angle + old;
    if (angle < 0) angle += 2 * kPi;
    if (angle >= 2 * kPi) angle -= 2 * kPi;
    RecordPut<float>(data, kFillAngleAt, static_cast<float>(angle));
  };
  if (fill) EditStyleData(manager, &fill_id_, rotate);
  if (transparency) EditStyleData(manager, &transparency_id_, rotate);
  if (pen && turn.scale != 1) {
    EditStyleData(manager, &pen_id_, [&](IOrvStyle*, void* data) {
      const int32_t width = RecordGet<int32_t>(data, kPenWidthAt);
      // Rounded, not cut: a width doubled in floating point may come out a hair below twice.
      RecordPut<int32_t>(data, kPenWidthAt, static_cast<int32_t>(width * turn.scale + 0.5));
    });
    OnPenChanged();
  }
  manager->Release();
  return true;
}
