// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/kw_object_2p.h"

#include <cmath>
#include <new>

#include "platform/ui/keys.h"
#include "vexport/model/object_stream.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/geometry.h"
#include "vexport/view/mapper.h"

namespace vexport {

using namespace objects;

namespace {

// Keeps an object defined by two points, points_[0] as the anchor and points_[1] as the second,
// and changes that pair from streams, the mouse and transformations. The outline and bounds are
// derived from the pair, so the transformations and drags drop both after moving a point. A
// transformation hands the old points to the undo record first, then writes the new ones. Skews,
// distortions and scales that change the aspect leave the pair alone and go to the curve from
// ConvertToCurve.
const bool kRegistered = RegisterObjectClass(kTypeKWObject2P, []() -> CObjBase* { return new (std::nothrow) CKWObject2P(); });

// Whether the two rectangles' aspect ratios agree within the tolerance; a rectangle without
// height or width agrees with nothing.
bool SameAspect(const RECT& from, const RECT& to) {
  const double from_w = from.right - from.left, from_h = from.bottom - from.top;
  const double to_w = to.right - to.left, to_h = to.bottom - to.top;
  // These three are the divisors below. A zero from_w needs no test: it makes q 0, which is 1 away
  // from a match and so fails the tolerance.
  if (from_h == 0 || to_h == 0 || to_w == 0) return false;
  // From 200x100 to 206x100, q is 2 / 2.06 = 0.97, which passes; to 220x100 it is 0.91, which
  // fails. A flip on one axis makes q negative and fails too.
  const double q = (from_w / from_h) / (to_w / to_h);
  return std::fabs(q - 1.0) < CKWObject2P::kAspectTolerance;
}

}  // namespace

int32_t CKWObject2P::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject::Save(stream, context)) return result;
  for (const POINT& p : points_) stream->WriteInt(p.x).WriteInt(p.y);
  return 0;
}

int32_t CKWObject2P::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject::Load(stream, context)) return result;
  for (POINT& p : points_) {
    int32_t x = 0, y = 0;
    // A point is assigned only once both its coordinates are read, but a failure on the second
    // point leaves the anchor already replaced.
    if (stream->Read(&x, sizeof x) == 0 || stream->Read(&y, sizeof y) == 0) return kErrLoadFailed;
    p = POINT{x, y};
  }
  return 0;
}

void CKWObject2P::ComputeBounds() {
  if (!IsValid() || BoundsComputed()) return;
  int32_t count = 0;
  const POINT* outline = GetOutline(&count);
  CKWObject::ComputeBounds();
  for (int32_t i = 0; i < count; ++i) Geometry().AddPoint(&outline[i]);
  // Geometry() keeps the bare outline; only the copy in Bounds() is widened by the styles.
  Bounds() = Geometry();
  ExtendBoundsByStyles(&Bounds(), true, false);
}

// Must run before points_ changes, since it records the current values. The final false becomes
// true in the methods that also change the angles.
void CKWObject2P::SaveUndo(const UndoLocation* where) { PushDataUndo(where, kDataUndoPoints, points_, 2, false); }

void CKWObject2P::PointsChanged() {
  InvalidateBounds();
  FreeOutline();
}

void CKWObject2P::Move(POINT offset, const UndoLocation* where) {
  SaveUndo(where);
  for (POINT& p : points_) p = POINT{p.x + offset.x, p.y + offset.y};
  PointsChanged();
}

void CKWObject2P::Scale(const RECT& from, const RECT& to, const UndoLocation* where) {
  if (!SameAspect(from, to)) {
    // ConvertToCurve has already received the undo location, so the curve's own scale gets null.
    // Without a curve nothing is scaled.
    if (CKWObject* curve = ConvertToCurve(where)) curve->Scale(from, to, nullptr);
    return;
  }
  SaveUndo(where);
  for (POINT& p : points_) geoMapPointRect(from, to, &p);
  PointsChanged();
}

void CKWObject2P::Mirror(POINT a, POINT b, const UndoLocation* where) {
  SaveUndo(where);
  for (POINT& p : points_) geoMirrorPoint(a, b, &p);
  PointsChanged();
}

void CKWObject2P::Rotate(POINT centre, float angle, const UndoLocation* where) {
  // Recorded before TurnAngles, so that the record can hold the angles from before the rotation.
  PushDataUndo(where, kDataUndoPoints, points_, 2, true);
  geoRotatePoints2(centre, angle, &points_[0], &points_[1]);
  TurnAngles(angle);
  PointsChanged();
}

void CKWObject2P::Skew(int32_t handle, const RECT& before, const POINT corners[4], const UndoLocation* where) {
  if (CKWObject* curve = ConvertToCurve(where)) curve->Skew(handle, before, corners, nullptr);
}

void CKWObject2P::Distort(const POINT from[4], const POINT to[4], const UndoLocation* where) {
  if (CKWObject* curve = ConvertToCurve(where)) curve->Distort(from, to, nullptr);
}

void CKWObject2P::SetPoints(POINT second, POINT anchor, const UndoLocation* where) {
  SaveUndo(where);
  // The parameters come in the opposite order to the array: the anchor is stored first.
  points_[0] = anchor;
  points_[1] = second;
  // ComputeBounds returns at once for an object that is not valid.
  SetValid(true);
  PointsChanged();
}

void CKWObject2P::SetPointsAndAngles(POINT second, POINT anchor, const UndoLocation* where, float angle,
                                     int32_t fill_angle, int32_t ramp_angle) {
  PushDataUndo(where, kDataUndoPoints, points_, 2, true);
  points_[0] = anchor;
  points_[1] = second;
  RestoreAngles(angle, fill_angle, ramp_angle);
  SetValid(true);
  PointsChanged();
}

void CKWObject2P::PlaceSecond(POINT point, UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page) {
  // The anchor is the fixed origin of the constraint, and the result goes straight into
  // points_[1].
  geoConstrainPoint(points_[0], &points_[1], point, (keys & MK_CONTROL) != 0 ? 1 : 0, document, mapper, page);
}

void CKWObject2P::CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                                  CNode* page) {
  CKWObject::CreateMouseDown(keys, point, window, mapper, document, page);
  const POINT snapped = SnapPoint(point, document, mapper, page);
  // Both points start at the press, so the object has no extent until the mouse moves.
  points_[0] = points_[1] = snapped;
  current_ = previous_ = snapped;
  DrawTrack(TrackDC(), TrackMapper(), 0);
}

void CKWObject2P::CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                                  CNode* page) {
  CKWObject::CreateMouseMove(keys, point, window, mapper, document, page);
  if (!BeginTrackMove(point)) return;
  PlaceSecond(point, keys, document, mapper, page);
  InvalidateBounds();
  FreeOutline();
  DrawTrack(TrackDC(), TrackMapper(), 0);
}

void CKWObject2P::CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                                CNode* page) {
  if (!ButtonDown()) return;
  CKWObject::CreateMouseUp(keys, point, window, mapper, document, page);
  // Drawn with the points of the last move, so it must come before PlaceSecond changes them.
  DrawTrack(TrackDC(), TrackMapper(), 0);
  PlaceSecond(point, keys, document, mapper, page);
  InvalidateBounds();
  FreeOutline();
  SetTrackFinished();
}

void CKWObject2P::EditMouseMove(UINT keys, POINT point, HWND, const view::CMapper* mapper, CKWDoc* document,
                                CNode* page) {
  UpdateKeys(keys);
  if (!IsDragging()) {
    ChooseCursor(HandleUnder(point, mapper, points_, 2), 1);
    return;
  }
  // The first call draws the handles at their old places and the second at the new ones, so DragTo
  // must stay between them.
  DrawHandles(DragDC(), EditMapper(), 0);
  DragTo(point, keys, document, mapper, page);
  DrawHandles(DragDC(), EditMapper(), 0);
}

void CKWObject2P::DragTo(POINT point, UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page) {
  if (ActiveHandle() == 1) {
    const POINT anchor = SnapPoint(point, document, mapper, page);
    // The second point takes the anchor's shift, so this must run before points_[0] is
    // overwritten. With points (10,10) and (40,10) and a snapped anchor of (15,12), the second
    // becomes (45,12).
    points_[1] = {points_[1].x + anchor.x - points_[0].x, points_[1].y + anchor.y - points_[0].y};
    points_[0] = anchor;
  } else {
    PlaceSecond(point, keys, document, mapper, page);
  }
  previous_ = current_;
  // Handle numbers start at 1. The point is read back after placing, as a constraint can put it
  // away from the mouse.
  current_ = points_[ActiveHandle() - 1];
  // The outline follows the points, so the shapes' handles and bounds do too.
  InvalidateBounds();
  FreeOutline();
}

int32_t CKWObject2P::EditMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc*,
                                   CNode*) {
  return PressHandle(keys, point, window, mapper, points_, 2);
}

void CKWObject2P::EditMouseUp(UINT keys, POINT point, HWND, const view::CMapper* mapper, CKWDoc* document,
                              CNode* page) {
  UpdateKeys(keys);
  if (!IsDragging()) return;
  DrawHandles(DragDC(), EditMapper(), 0);
  // The release position counts as a last drag step, and the drag must still be active because
  // DragTo reads ActiveHandle().
  DragTo(point, keys, document, mapper, page);
  EndHandleDrag();
}

void CKWObject2P::GetTrackLine(POINT* first, POINT* second, int32_t* flag) {
  TrackLineOf(points_[1], points_[0], first, second, flag);
}

}  // namespace vexport
