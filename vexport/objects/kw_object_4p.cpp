// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/kw_object_4p.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/gdi/draw.h"
#include "platform/ui/keys.h"

#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/objects/curves.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/geometry.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {
// Keeps an object as four corners, where 0 and 2 are opposite each other and 1 and 3 lie between
// them. Creation places the diagonal from 0 to 2 and derives the other two as an upright
// rectangle, while later edits and transformations work on the corners themselves, so the shape
// need not stay upright. The nine handles are not stored but computed from the corners when
// needed. Transformations record the old corners, change them and then drop the cached outline and
// bounds through CornersChanged.
const bool kRegistered = RegisterObjectClass(kTypeKWObject4P, []() -> CObjBase* { return new (std::nothrow) CKWObject4P(); });
}  // namespace

using namespace objects;
int32_t CKWObject4P::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject::Save(stream, context)) return result;
  for (const POINT& c : corners_) stream->WriteInt(c.x).WriteInt(c.y);
  return 0;
}

int32_t CKWObject4P::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject::Load(stream, context)) return result;
  for (POINT& c : corners_) {
    int32_t x = 0, y = 0;
    // A short stream fails the load, but corners read before that point have already been
    // replaced.
    if (stream->Read(&x, sizeof x) == 0 || stream->Read(&y, sizeof y) == 0) return kErrLoadFailed;
    c = POINT{x, y};
  }
  return 0;
}

void CKWObject4P::ComputeOutline() {
  if (!IsValid()) return;
  FreeOutline();
  SetOutline(geoRectOutline(corners_[0], corners_[1], corners_[2], corners_[3], 1, 0));
}

void CKWObject4P::ComputeBounds() {
  if (!IsValid() || BoundsComputed()) return;
  CKWObject::ComputeBounds();
  // The bounds come from the corners directly, so no outline has to be built for them.
  for (const POINT& c : corners_) Geometry().AddPoint(&c);
  // When this succeeds, the object's own geometry and styles no longer go into Bounds(), though
  // Geometry() is already filled.
  if (TakeBlendGroupBounds()) return;
  Bounds() = Geometry();
  ExtendBoundsByStyles(&Bounds(), true, false);
}

void CKWObject4P::DrawTrack(HDC dc, const view::CMapper* mapper, int32_t) {
  if (!IsTracking() || mapper == nullptr) return;
  POINT screen[5];
  // Nothing is drawn unless all four corners could be mapped.
  if (mapper->DBtoVWArray(corners_, 4, screen, 0, 0, 0, 0) != 4) return;
  // Polyline does not close a figure, so the first corner is repeated as the fifth point.
  screen[4] = screen[0];
  Polyline(dc, screen, 5);
  const HDC track = TrackDC();
  if (track == nullptr) return;
  // The midpoint of the diagonal from corner 0 to corner 2, where a small cross is drawn on the
  // tracking context, whichever context was passed in.
  const POINT middle{(screen[0].x + screen[2].x) / 2, (screen[0].y + screen[2].y) / 2};
  MoveToEx(track, middle.x - 5, middle.y, nullptr);
  // LineTo leaves out its end pixel, so +6 makes the arm reach 5 pixels on both sides of the
  // middle.
  LineTo(track, middle.x + 6, middle.y);
  MoveToEx(track, middle.x, middle.y - 5, nullptr);
  LineTo(track, middle.x, middle.y + 6);
}

void CKWObject4P::Handles(POINT handles[9]) const {
  // Handles are numbered 1 to 9 and stored at index h - 1, which is why users of ActiveHandle()
  // subtract 1.
  for (int32_t h = 1; h <= 9; ++h) geoHandlePoint(&handles[h - 1], corners_[0], corners_[1], corners_[2], corners_[3], h);
}

void CKWObject4P::DrawHandles(HDC dc, const view::CMapper* mapper, int32_t) {
  POINT handles[9];
  Handles(handles);
  DrawHandleSquares(dc, mapper, handles, 9);
}

namespace {

// The larger of the two magnitudes with the sign of `delta` (a zero delta counts as positive).
int32_t Signed(int32_t delta, int32_t magnitude) { return delta < 0 ? -magnitude : magnitude; }

}  // namespace

void CKWObject4P::PlaceCorners(POINT point) {
  POINT& c0 = corners_[0];
  POINT& c2 = corners_[2];
  if (centre_mode_ != 0) {
    // In centre mode the mouse gives half the size, and corner 0 mirrors corner 2 through the
    // centre. With Ctrl, centre (100,100) and point (130,80), the halves 30 and -20 become 30 and
    // -30, so corner 2 is (130,70) and corner 0 is (70,130).
    int32_t half_x = point.x - centre_.x, half_y = point.y - centre_.y;
    if (CtrlDown()) {
      const int32_t larger = std::max(std::abs(half_x), std::abs(half_y));
      half_x = Signed(half_x, larger);
      half_y = Signed(half_y, larger);
    }
    c2 = {centre_.x + half_x, centre_.y + half_y};
    c0 = {centre_.x - half_x, centre_.y - half_y};
  } else if (CtrlDown()) {
    const int32_t dx = point.x - c0.x, dy = point.y - c0.y;
    const int32_t larger = std::max(std::abs(dx), std::abs(dy));
    // Corner 0 stays fixed, and the longer side sets the size of the square while each axis keeps
    // its own direction.
    c2 = {c0.x + Signed(dx, larger), c0.y + Signed(dy, larger)};
  } else {
    c2 = point;
  }
  // Derived last, because both need the final corners 0 and 2; this keeps the rectangle upright.
  corners_[1] = {c2.x, c0.y};
  corners_[3] = {c0.x, c2.y};
}

void CKWObject4P::CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                                  CNode* page) {
  CKWObject::CreateMouseDown(keys, point, window, mapper, document, page);
  const POINT snapped = SnapPoint(point, document, mapper, page);
  for (POINT& c : corners_) c = snapped;
  current_ = previous_ = snapped;
  DrawTrack(TrackDC(), TrackMapper(), 0);
  // Shift at the press makes the pressed point the centre instead of a corner.
  centre_mode_ = (keys & MK_SHIFT) != 0 ? 1 : 0;
  centre_ = snapped;
}

void CKWObject4P::CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                                  CNode* page) {
  CKWObject::CreateMouseMove(keys, point, window, mapper, document, page);
  if (!BeginTrackMove(point)) return;
  // Shift pressed during the drag takes the middle of the present rectangle as the centre, once,
  // before centre_mode_ is updated. Corners (0,0) and (40,20) give (20,10). When Shift is
  // released, corner 0 stays where centre mode left it.
  if (ShiftDown() && centre_mode_ == 0)
    centre_ = {(corners_[0].x + corners_[1].x) / 2, (corners_[0].y + corners_[3].y) / 2};
  centre_mode_ = ShiftDown() ? 1 : 0;
  PlaceCorners(SnapPoint(point, document, mapper, page));
  DrawTrack(TrackDC(), TrackMapper(), 0);
}

void CKWObject4P::CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                                CNode* page) {
  if (!ButtonDown()) return;
  CKWObject::CreateMouseUp(keys, point, window, mapper, document, page);
  DrawTrack(TrackDC(), TrackMapper(), 0);
  PlaceCorners(centre_mode_ != 0 ? point : SnapPoint(point, document, mapper, page));
  SetTrackFinished();
}

void CKWObject4P::EditMouseMove(UINT keys, POINT point, HWND, const view::CMapper* mapper, CKWDoc* document,
                                CNode* page) {
  UpdateKeys(keys);
  if (!IsDragging()) {
    POINT handles[9];
    Handles(handles);
    ChooseCursor(HandleUnder(point, mapper, handles, 9), 9);
    return;
  }
  DragHandleTo(point, document, mapper, page);
}

void CKWObject4P::DragHandleTo(POINT point, CKWDoc* document, const view::CMapper* mapper, CNode* page) {
  DrawHandles(DragDC(), EditMapper(), 0);
  const POINT snapped = SnapPoint(point, document, mapper, page);
  // The last argument is true only for an object that is not rigid and while Shift is up.
  geoDistortCorners(corners_, ActiveHandle(), snapped, !IsRigid() && !ShiftDown());
  POINT handles[9];
  Handles(handles);
  previous_ = current_;
  // The handles are computed again after the distortion, so current_ is the handle's real place,
  // which can differ from the snapped point.
  current_ = handles[ActiveHandle() - 1];
  DrawHandles(DragDC(), EditMapper(), 0);
}

int32_t CKWObject4P::EditMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc*,
                                   CNode*) {
  POINT handles[9];
  Handles(handles);
  return PressHandle(keys, point, window, mapper, handles, 9);
}

void CKWObject4P::EditMouseUp(UINT keys, POINT point, HWND, const view::CMapper* mapper, CKWDoc* document,
                              CNode* page) {
  UpdateKeys(keys);
  if (!IsDragging()) return;
  DrawHandles(DragDC(), EditMapper(), 0);
  // Repeats the distortion step of DragHandleTo for the release point, without drawing the handles
  // again afterwards.
  geoDistortCorners(corners_, ActiveHandle(), SnapPoint(point, document, mapper, page), !IsRigid() && !ShiftDown());
  EndHandleDrag();
}

void CKWObject4P::GetTrackLine(POINT* first, POINT* second, int32_t* flag) {
  TrackLineOf(corners_[0], corners_[2], first, second, flag);
}

void CKWObject4P::SaveUndo(const UndoLocation* where) { PushDataUndo(where, kDataUndoCorners, corners_, 4, false); }

void CKWObject4P::CornersChanged() {
  InvalidateBounds();
  FreeOutline();
}

void CKWObject4P::Move(POINT offset, const UndoLocation* where) {
  SaveUndo(where);
  for (POINT& c : corners_) c = POINT{c.x + offset.x, c.y + offset.y};
  CornersChanged();
}

void CKWObject4P::Scale(const RECT& from, const RECT& to, const UndoLocation* where) {
  SaveUndo(where);
  // Each corner is mapped by itself, so a change of aspect needs no conversion to a curve.
  for (POINT& c : corners_) geoMapPointRect(from, to, &c);
  CornersChanged();
}

void CKWObject4P::Mirror(POINT a, POINT b, const UndoLocation* where) {
  SaveUndo(where);
  for (POINT& c : corners_) geoMirrorPoint(a, b, &c);
  CornersChanged();
}

void CKWObject4P::Rotate(POINT centre, float angle, const UndoLocation* where) {
  // True because the angles change along with the corners; the record must be made before
  // TurnAngles.
  PushDataUndo(where, kDataUndoCorners, corners_, 4, true);
  geoRotatePoints4(centre, angle, &corners_[0], &corners_[1], &corners_[2], &corners_[3]);
  TurnAngles(angle);
  CornersChanged();
}

void CKWObject4P::Skew(int32_t handle, const RECT& before, const POINT corners[4], const UndoLocation* where) {
  SaveUndo(where);
  // The parameter `corners` is the skewed frame, and `corners_` holds the object's own points that
  // follow it.
  for (POINT& c : corners_) geoSkewPoint(handle, before, corners[0], corners[1], corners[2], corners[3], &c);
  CornersChanged();
}

void CKWObject4P::Distort(const POINT from[4], const POINT to[4], const UndoLocation* where) {
  SaveUndo(where);
  // Each corner is both input and output of the mapping from the `from` quadrilateral to the `to`
  // one.
  for (POINT& c : corners_)
    geoPerspectivePoint(&c, from[0], from[1], from[2], from[3], to[0], to[1], to[2], to[3], c);
  CornersChanged();
}

void CKWObject4P::SetCorners(const POINT corners[4], const UndoLocation* where) {
  SaveUndo(where);
  std::copy(corners, corners + 4, corners_);
  // ComputeOutline and ComputeBounds do nothing until the object is valid.
  SetValid(true);
  CornersChanged();
}

void CKWObject4P::SetCornersAndAngles(const POINT corners[4], const UndoLocation* where, float angle,
                                      int32_t fill_angle, int32_t ramp_angle) {
  PushDataUndo(where, kDataUndoCorners, corners_, 4, true);
  std::copy(corners, corners + 4, corners_);
  // Comes after the undo record, which would otherwise be made with the new angles already in
  // place.
  RestoreAngles(angle, fill_angle, ramp_angle);
  SetValid(true);
  CornersChanged();
}

void CKWObject4P::SetRightEdge(int32_t x) {
  // Corners 1 and 2 share this side in the layout PlaceCorners makes: x values 0, 40, 40, 0 become
  // 0, 60, 60, 0 for x = 60. No undo record is pushed here.
  corners_[1].x = x;
  corners_[2].x = x;
  FreeOutline();
  InvalidateBounds();
}

}  // namespace vexport
