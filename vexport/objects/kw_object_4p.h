// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing objects placed by four corners (rectangles, ellipses, bitmaps, metafiles, OLE
// objects, paragraph texts, tables): the corners in order round the object, stored after the
// base's form, their outline and bounds, and the transformations, each recorded for undo as the
// corners (with the angles for a rotation) while the document records.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/objects/kw_object.h"

namespace vexport {

class CKWObject4P : public CKWObject {
 public:
  uint32_t GetType() override { return kTypeKWObject4P; }
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  // The plain outline of the corners (a valid object only).
  void ComputeOutline() override;
  // The corners, and for the bounds the pen and shadow besides; a blend member takes its
  // group's bounds.
  void ComputeBounds() override;

  // While tracked: the corners as a closed quadrilateral on `dc`, and a cross at the middle of
  // the diagonal c0 to c2 on the tracking device context, each in that context's mix mode.
  void DrawTrack(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  // The nine handles: the corners and the middles of the edges from c0 round, then the centre.
  void DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  // 0 when the diagonal is at most 4 pixels or 10 units long on both axes.
  int32_t IsBigEnough(const view::CMapper* mapper) override { return FarEnoughApart(corners_[0], corners_[2], mapper) ? 1 : 0; }
  // The corners (and angles) as they are, as an undo record.
  void SaveUndo(const UndoLocation* where) override;
  void Move(POINT offset, const UndoLocation* where) override;
  void Scale(const RECT& from, const RECT& to, const UndoLocation* where) override;
  void Mirror(POINT a, POINT b, const UndoLocation* where) override;
  // The object's angle and the angles of fill and ramp turn with the corners, kept in 0..360.
  void Rotate(POINT centre, float angle, const UndoLocation* where) override;
  void Skew(int32_t handle, const RECT& before, const POINT corners[4], const UndoLocation* where) override;
  void Distort(const POINT from[4], const POINT to[4], const UndoLocation* where) override;

  // Creation by dragging the diagonal from c0 to c2: with Shift from the centre, with Ctrl as
  // a square; the corners are drawn in NOT-XOR while they follow the mouse.
  void CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                       CNode* page) override;
  void CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                       CNode* page) override;
  void CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                     CNode* page) override;
  // The nine handles: the centre shows the move cursor, the others the cross; a drag distorts
  // the corners (keeping the edges' directions for a rigid object or while Shift is held).
  void EditMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                     CNode* page) override;
  int32_t EditMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                        CNode* page) override;
  void EditMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                   CNode* page) override;
  // The screen points of c0 and c2.
  void GetTrackLine(POINT* first, POINT* second, int32_t* flag) override;

  // Records the corners, takes the new ones and makes the object valid.
  virtual void SetCorners(const POINT corners[4], const UndoLocation* where);
  // The same with the object's angle and the angles of its fill and ramp (an undone rotation).
  void SetCornersAndAngles(const POINT corners[4], const UndoLocation* where, float angle, int32_t fill_angle,
                           int32_t ramp_angle);
  // Moves the right edge (c1 and c2) to x.
  void SetRightEdge(int32_t x);
  const POINT* Corners() const { return corners_; }

  // Handle edits keep the directions of the edges.
  void SetRigid(int32_t rigid) { rigid_ = rigid; }
  bool IsRigid() const { return rigid_ != 0; }

 private:
  // The end of every change of the corners.
  void CornersChanged();
  // The corners a creation gives for the mouse at `point` (already snapped).
  void PlaceCorners(POINT point);
  void Handles(POINT handles[9]) const;
  // A dragged handle at the point: the corners distorted, the handles drawn again.
  void DragHandleTo(POINT point, CKWDoc* document, const view::CMapper* mapper, CNode* page);

  int32_t centre_mode_ = 0;
  POINT centre_{};

  int32_t rigid_ = 0;
  POINT corners_[4] = {};
};

}  // namespace vexport
