// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/shape_frame.h"

#include <cmath>
#include <cstring>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// Keeps a shape's four corners and nominal size in step with edits. The editing calls check their
// pointers, record the old frame for undo where needed, change frame_ and finish with Rebuild,
// which the derived class supplies. The undo record comes first because it is handed the frame
// that is about to be overwritten. LoadFrame and PackFrame only copy the same fields from and to a
// record, without undo or rebuild.
double Length(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// The corner at b is right when the dot product of its two edges, times 1000, truncates to 0.
bool RightAngle(const POINT& a, const POINT& b, const POINT& c) {
  // Integer points give a whole product, so only 0 passes: edges (10,0) and (0,5) give 0, edges
  // (10,0) and (1,5) give 10.
  const double dot = (static_cast<double>(a.x) - b.x) * (static_cast<double>(c.x) - b.x) +
                     (static_cast<double>(a.y) - b.y) * (static_cast<double>(c.y) - b.y);
  return std::trunc(dot * 1000) == 0;
}

int32_t RoundLength(double v) { return static_cast<int32_t>(v + 0.5); }

}  // namespace

// The caller gets the live array, not a copy: writing through it bypasses undo and Rebuild.
HRESULT CStdShapeObj4P::GetFramePoints(POINT** frame) {
  if (!frame) return E_INVALIDARG;
  *frame = frame_;
  return S_OK;
}

HRESULT CStdShapeObj4P::SetFramePoints(const POINT* frame) {
  if (!frame) return E_INVALIDARG;
  ObjectUndoFourPoint(document_, &object_data_, frame_);
  std::memcpy(frame_, frame, sizeof frame_);
  return Rebuild();
}

HRESULT CStdShapeObj4P::GetAnchor(POINT* anchor) {
  if (!anchor) return E_INVALIDARG;
  *anchor = frame_[0];
  return S_OK;
}

HRESULT CStdShapeObj4P::HitTest(const POINT* point, int tolerance, uint32_t, int* hit_code) {
  if (!point) return E_INVALIDARG;
  RECT box{};
  GetBounds(&box, kBoundsDrawn);
  if (OutsideGrownRect(box, *point, tolerance)) return S_FALSE;
  if (!IsInside4P(frame_[0], frame_[1], frame_[2], frame_[3], *point)) return S_FALSE;
  if (hit_code) *hit_code = kHitFrame;
  return S_OK;
}

void CStdShapeObj4P::MapFrame(const POINT* source, const POINT* destination) {
  for (POINT& p : frame_) p = MapPointQuadToQuad(source, destination, p);
}

HRESULT CStdShapeObj4P::MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3,
                                  const POINT* d0, const POINT* d1, const POINT* d2, const POINT* d3) {
  if (!s0 || !s1 || !s2 || !s3 || !d0 || !d1 || !d2 || !d3) return E_INVALIDARG;
  // The corners are copied first because the arguments may point into frame_, which MapFrame
  // changes point by point.
  const POINT source[4] = {*s0, *s1, *s2, *s3};
  const POINT destination[4] = {*d0, *d1, *d2, *d3};
  ObjectUndoFourPoint(document_, &object_data_, frame_);
  MapFrame(source, destination);
  return Rebuild();
}

HRESULT CStdShapeObj4P::Transform(const tagTRANSFORMMATRIX2D* matrix) {
  if (!matrix) return E_INVALIDARG;
  if (!TransformStyles(matrix)) ObjectUndoFourPoint(document_, &object_data_, frame_);
  mtTransformPointInplace(frame_, 4, matrix);
  return Rebuild();
}

// A frame with one nominal size 0 is a line (or a point) of an object that has no proportion to
// keep: it is never normalised, as a frame with both sizes 0 is not.
HRESULT CStdShapeObj4P::NormalizeFrame() {
  if (nominal_width_ == 0 || nominal_height_ == 0) return S_FALSE;
  const double top = Length(frame_[0], frame_[1]), right = Length(frame_[1], frame_[2]);
  const double bottom = Length(frame_[2], frame_[3]), left = Length(frame_[3], frame_[0]);
  const double ratio = static_cast<double>(nominal_height_) / nominal_width_;
  const bool right_angles = RightAngle(frame_[3], frame_[0], frame_[1]) &&
                            RightAngle(frame_[1], frame_[2], frame_[3]) && RightAngle(frame_[0], frame_[1], frame_[2]);
  const int32_t rounded_top = RoundLength(top);
  // The frame stays as it is when the ratios differ by less than 0.01: nominal 200 by 100 gives
  // 0.5, edges of 300 and 151 give about 0.503. Testing the rounded top first avoids a division by
  // 0.
  if (right_angles && rounded_top != 0 &&
      std::abs(ratio - static_cast<double>(RoundLength(right)) / rounded_top) < 0.01) {
    return S_FALSE;
  }
  // Edges of 100, 60, 100 and 60 with a nominal 100 by 50 give a mean of 80, hence a frame of 80
  // by 40.
  const double side = (top + right + bottom + left) / 4;
  const int32_t width = RoundLength(side), height = RoundLength(side * ratio);
  ObjectUndoFourPoint(document_, &object_data_, frame_);
  // Corner 0 stays in place and the others are laid out along the axes, so a rotation of the old
  // frame is lost.
  const POINT p0 = frame_[0];
  frame_[1] = {p0.x + width, p0.y};
  frame_[2] = {p0.x + width, p0.y + height};
  frame_[3] = {p0.x, p0.y + height};
  // With the nominal size updated too, a second call finds the proportions right and changes
  // nothing.
  nominal_width_ = width;
  nominal_height_ = height;
  return Rebuild();
}

// The record's size is not tested here, so callers check it first.
void CStdShapeObj4P::LoadFrame(const tagORVTRANSPORTHEADER_RT* record) {
  nominal_width_ = RecordGet<int32_t>(record, kNominalWidthAt);
  nominal_height_ = RecordGet<int32_t>(record, kNominalHeightAt);
  std::memcpy(frame_, reinterpret_cast<const uint8_t*>(record) + kFrameAt, sizeof frame_);
}

void CStdShapeObj4P::PackFrame(tagORVTRANSPORTHEADER_RT* record) const {
  RecordPut<int32_t>(record, kNominalWidthAt, nominal_width_);
  RecordPut<int32_t>(record, kNominalHeightAt, nominal_height_);
  std::memcpy(reinterpret_cast<uint8_t*>(record) + kFrameAt, frame_, sizeof frame_);
}
