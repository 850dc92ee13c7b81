// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing objects placed by two points (regular polygons and stars): the anchor at the centre
// and the second point at the first vertex, stored after the base's form; bounds from the
// outline the shapes build; the transformations with undo records of the two points. What two
// points cannot follow (a scale that changes the aspect, a skew, a distortion) is done on the
// curve the object turns into.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/objects/kw_object.h"

namespace vexport {

class CKWObject2P : public CKWObject {
 public:
  // The largest change of aspect that a scale of the two points follows.
  static constexpr double kAspectTolerance = 0.05;

  uint32_t GetType() override { return kTypeKWObject2P; }
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  // The outline's points, and for the bounds the pen and shadow besides (a valid object only).
  void ComputeBounds() override;

  // The two handles, the anchor and the second point.
  void DrawHandles(HDC dc, const view::CMapper* mapper, int32_t) override { DrawHandleSquares(dc, mapper, points_, 2); }
  // 0 when the diagonal is at most 4 pixels or 10 units long on both axes.
  int32_t IsBigEnough(const view::CMapper* mapper) override { return FarEnoughApart(points_[0], points_[1], mapper) ? 1 : 0; }
  // The two points as they are, as an undo record.
  void SaveUndo(const UndoLocation* where) override;
  void Move(POINT offset, const UndoLocation* where) override;
  void Scale(const RECT& from, const RECT& to, const UndoLocation* where) override;
  void Mirror(POINT a, POINT b, const UndoLocation* where) override;
  void Rotate(POINT centre, float angle, const UndoLocation* where) override;
  void Skew(int32_t handle, const RECT& before, const POINT corners[4], const UndoLocation* where) override;
  void Distort(const POINT from[4], const POINT to[4], const UndoLocation* where) override;

  // Creation from the anchor: the second point follows the mouse (with Ctrl on 15-degree rays);
  // the shapes draw the feedback.
  void CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                       CNode* page) override;
  void CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                       CNode* page) override;
  void CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                     CNode* page) override;
  // Two handles: dragging the anchor (move cursor) moves the object, dragging the second point
  // (cross) places it as in creation.
  void EditMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                     CNode* page) override;
  int32_t EditMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                        CNode* page) override;
  void EditMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                   CNode* page) override;
  // The screen points of the second point and the anchor.
  void GetTrackLine(POINT* first, POINT* second, int32_t* flag) override;

  // Records the points, takes the new ones (the second point first) and makes the object valid.
  void SetPoints(POINT second, POINT anchor, const UndoLocation* where);
  // The same with the object's angle and the angles of its fill and ramp (an undone rotation).
  void SetPointsAndAngles(POINT second, POINT anchor, const UndoLocation* where, float angle, int32_t fill_angle,
                          int32_t ramp_angle);
  POINT Anchor() const { return points_[0]; }
  POINT Second() const { return points_[1]; }

 private:
  void PointsChanged();
  // The creation's second point for the mouse at `point`.
  void PlaceSecond(POINT point, UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page);
  // The dragged handle at the point.
  void DragTo(POINT point, UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page);


  // The anchor, then the second point.
  POINT points_[2] = {};
};

}  // namespace vexport
