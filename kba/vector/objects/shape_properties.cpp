// SPDX-License-Identifier: GPL-3.0-or-later
// The standard shapes' share of the property panel: a changed control of the shape group taken
// into the shape's data inside one undo step, and the shape's data shown in the group.
#include <algorithm>
#include <climits>
#include <cmath>

#include "kba/orv_selection.h"
#include "kba/vector/geometry/star_outlines.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/objects/standard_shapes.h"

namespace {

// Carries values between panel controls and shape fields. OnPropertyChanged filters the
// notification, lets TakeProperty read the control and alter the fields, then rebuilds the outline
// and reports the area to redraw; ShowProperties goes the other way. TakeProperty's answer steers
// the rest: S_OK for changed data, S_FALSE for nothing to do, E_INVALIDARG for a control the shape
// does not have, other failures to be passed on.
constexpr uint32_t kCornerKindMask = 0xF;
constexpr uint32_t kCornerPlain = 1;

}  // namespace

HRESULT CShapeWithRecord::OnPropertyChanged(uint32_t kind, intptr_t, IOrvUIManager* manager, uint32_t group,
                                            uint32_t control, int* changed, RECT* invalid) {
  ShapePanel panel{};
  if (kind != kPanelValueChanged || !FindShapePanel(manager, &panel) || panel.group != group) return S_FALSE;
  // Declared before TakeProperty runs so that the data record falls inside the step, which closes
  // on every return below.
  const ObjectUndoStep step(document_, PropertyStepName());
  // The old bounds are needed as well as the new: when a shape shrinks, part of its old picture
  // lies outside the new ones.
  RECT before{};
  GetBounds(&before, kBoundsDrawn);
  const HRESULT taken = TakeProperty(panel, control);
  if (taken == E_INVALIDARG) return S_FALSE;  // not a control of this shape
  // S_FALSE becomes S_OK here: the control was handled but changed nothing, so changed and invalid
  // stay untouched.
  if (taken != S_OK) return SUCCEEDED(taken) ? S_OK : taken;
  BuildOutline();
  RECT after{};
  GetBounds(&after, kBoundsDrawn);
  if (invalid) {
    JoinRect(invalid, before);
    JoinRect(invalid, after);
  }
  NotifyChanged();
  if (changed) *changed = 1;
  return S_OK;
}

HRESULT CShapeWithRecord::InitProperties(IOrvSelection* selection, int active) {
  return ShowInShapePanel(document_, selection, active, [&](const ShapePanel& panel) { ShowProperties(panel); });
}

// ---- Rectangle ----

int32_t CRectObj::HalfShortestEdge() const {
  int32_t least = INT32_MAX;
  for (int i = 0; i < 4; ++i) {
    const POINT& a = frame_[i];
    const POINT& b = frame_[(i + 1) % 4];
    const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    // The length is capped before the cast, as a double beyond the int range has no defined
    // conversion. Edges of 101 and 60 give halves of 50 and 30, so 30 is kept.
    least = std::min(least, static_cast<int32_t>(std::min(length, double(INT32_MAX))) / 2);
  }
  return least;
}

void CRectObj::TakeRadius(const ShapePanel& panel) {
  int32_t value = 0;
  // A failed read leaves the stored radius as it was.
  if (FAILED(panel.Get(kPanelCornerRadius, &value))) return;
  // An edge of length 0 or 1 leaves no room for rounding: the corners become plain.
  const int32_t half = HalfShortestEdge();
  corner_radius_ = half <= 0 ? 0.0f : std::clamp(static_cast<float>(value) / static_cast<float>(half), 0.0f, 1.0f);
}

HRESULT CRectObj::TakeProperty(const ShapePanel& panel, uint32_t control) {
  // Items 18 to 21 stand for one choice, whose value is read from the first of them whichever one
  // changed.
  if (control >= kPanelCornerKind && control <= kPanelCornerKindLast) {
    uint32_t kind = 0;
    const HRESULT read = panel.Get(kPanelCornerKind, &kind);
    if (FAILED(read)) return read;
    kind &= kCornerKindMask;
    // Choosing the present kind again makes no undo record.
    if (kind == (corner_flags_ & kCornerKindMask)) return S_FALSE;
    RecordDataUndo(1);
    // Only the low four bits are replaced: flags 0x31 with kind 2 become 0x32.
    corner_flags_ = (corner_flags_ & ~kCornerKindMask) | kind;
    if (kind != kCornerPlain) TakeRadius(panel);
    return S_OK;
  }
  if (control != kPanelCornerRadius) return E_INVALIDARG;
  if ((corner_flags_ & kCornerKindMask) == kCornerPlain) return S_FALSE;
  RecordDataUndo(1);
  TakeRadius(panel);
  return S_OK;
}

void CRectObj::ShowProperties(const ShapePanel& panel) {
  const uint32_t kind = corner_flags_ & kCornerKindMask;
  panel.Set(kPanelCornerKind, kind, 0);
  // Turns the stored share back into a length: a half edge of 60 and a share of 0.25 show 15, with
  // any fraction cut off.
  panel.Set(kPanelCornerRadius, static_cast<int32_t>(HalfShortestEdge() * corner_radius_), 0);
  panel.Enable(kPanelCornerRadius, kind != kCornerPlain);
}

// ---- Ellipse ----

HRESULT CEllipseObj::TakeProperty(const ShapePanel& panel, uint32_t control) {
  switch (control) {
    case kPanelStartAngle:
    case kPanelEndAngle: {
      float angle = 0;
      const HRESULT read = panel.Get(control, &angle);
      if (FAILED(read)) return read;
      // NaN and infinity are refused before the undo record is made, so the shape is unchanged.
      if (!std::isfinite(angle)) return E_FAIL;
      RecordDataUndo(1);
      (control == kPanelStartAngle ? start_angle_ : end_angle_) = angle;
      return S_OK;
    }
    case kPanelArcMode: {
      int32_t mode = 0;
      const HRESULT read = panel.Get(control, &mode);
      if (FAILED(read)) return read;
      RecordDataUndo(1);
      arc_mode_ = mode;
      return S_OK;
    }
    case kPanelSwapAngles:
    case kPanelFullEllipse:
      RecordDataUndo(1);
      if (control == kPanelSwapAngles) {
        std::swap(start_angle_, end_angle_);
      } else {
        start_angle_ = end_angle_ = 0;
      }
      // The shape worked out these angles itself, so they are written back to the panel, with
      // notify 1 where ShowProperties passes 0.
      panel.Set(kPanelStartAngle, start_angle_, 1);
      panel.Set(kPanelEndAngle, end_angle_, 1);
      return S_OK;
    default: return E_INVALIDARG;
  }
}

void CEllipseObj::ShowProperties(const ShapePanel& panel) {
  panel.Set(kPanelStartAngle, start_angle_, 0);
  panel.Set(kPanelEndAngle, end_angle_, 0);
  panel.Set(kPanelArcMode, arc_mode_, 0);
  // Equal angles mean a full ellipse, as the branch for kPanelFullEllipse sets them, and leave the
  // arc items nothing to act on.
  const bool arc = start_angle_ != end_angle_;
  for (uint32_t item : {kPanelArcMode, kPanelSwapAngles, kPanelFullEllipse}) panel.Enable(item, arc);
}

// ---- Star ----

HRESULT CStarObj::TakeProperty(const ShapePanel& panel, uint32_t control) {
  if (control == kPanelStarArms) {
    uint32_t arms = 0;
    const HRESULT read = panel.Get(control, &arms);
    if (FAILED(read)) return read;
    // As many arms as a loaded star may have, so that the outline stays within its bound.
    if (!StarFits(arms, profile_ ? static_cast<uint64_t>(profile_->count) : 1)) return E_FAIL;
    RecordDataUndo(1);
    vertex_count_ = arms;
    return S_OK;
  }
  if (control != kPanelStarSharpness) return E_INVALIDARG;
  // Without a profile there is no arm to reshape.
  if (!profile_) return S_FALSE;
  float sharpness = 0;
  const HRESULT read = panel.Get(control, &sharpness);
  if (FAILED(read)) return read;
  if (!std::isfinite(sharpness)) return E_FAIL;
  RecordDataUndo(1);
  SetStarSharpness(profile_.get(), sharpness);
  return S_OK;
}

void CStarObj::ShowProperties(const ShapePanel& panel) {
  panel.Set(kPanelStarArms, vertex_count_, 0);
  const float sharpness = Sharpness();
  // Sharpness answers -1 without a profile, which would pass the comparison alone, so the profile
  // is tested too.
  if (profile_ && sharpness < 1.0f) panel.Set(kPanelStarSharpness, sharpness, 0);
}
