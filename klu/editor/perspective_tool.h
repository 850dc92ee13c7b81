// SPDX-License-Identifier: GPL-3.0-or-later
// The perspective tool makes a surface seen at an angle rectangular again: four corners laid
// over the shape that should be a rectangle, dragged one by one or an edge at a time while the
// outline stays convex, and a correction of the whole picture that maps the quadrangle onto a
// rectangle. Each finished adjustment is a tool-state undo step; applying is one undo step.
#pragma once

#include <array>

#include "kba/kim.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tool_state.h"

// The corners in image pixels: top-left, bottom-left, top-right, bottom-right.
using KluQuadCorners = std::array<POINT, 4>;

// The corners a w x h picture starts with: a quarter in from each side.
KluQuadCorners DefaultPerspectiveCorners(int width, int height);
// Whether the outline P0, P1, P3, P2 turns the same way at every corner, none of them flat.
bool IsConvexOutline(const KluQuadCorners& corners);
// The corner within reach of the image point (-1 for none); without one and with `edge`, the
// edge (0 left, 1 right, 2 top, 3 bottom) whose line passes within reach, else -1. Without
// `takeCorners` only edges are caught.
int HitTestPerspective(const KluQuadCorners& corners, POINT pointer, int* edge, bool takeCorners = true);

class CKluEditorTool_Perspective : public CKluEditorTool {
 public:
  ~CKluEditorTool_Perspective() override;

  int ReleaseOverlays() override;
  void Activate() override;
  void Deactivate() override;
  void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  void OnRButtonUp(unsigned flags, const POINT* point) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
  void OnResume() override;

  void ResetCorners(bool show);
  bool IsAtDefault() const;
  void SaveToolState(SKluToolState& record) const;
  void RestoreToolState(const SKluToolState& record, bool isCurrentTool);
  // The corrected picture (S_OK) with its transparency corrected alike, or the failure.
  HRESULT ComputeCorrected(bool autoCrop, HIMAGE* out);
  // The apply command: the picture corrected as one undo step, the corners back at their defaults.
  void ApplyCorrection();
  // Client points into image pixels, in place; they may lie outside the image.
  void ClientPointsToImage(POINT* points, int count) const;

  const KluQuadCorners& Corners() const { return corners_; }
  void SetCorners(const KluQuadCorners& corners);
  int DraggedCorner() const { return dragCorner_; }
  int DraggedEdge() const { return dragEdge_; }

 private:
  class IroPerspectiveFloating;
  class IroPerspectiveXor;
  friend class IroPerspectiveFloating;

  void ReadImageSize();
  void MakeFloating();
  void DropFloating();
  void MakeXor();
  void DropXor();
  void DragStep(POINT client);
  void DragCorner(POINT pointer);
  void DragEdge(POINT pointer);
  void RecordStep();
  void DrawOutline(IrDrawContext* context) const;
  bool Dragging() const { return dragCorner_ >= 0 || dragEdge_ >= 0; }

  int width_ = 0, height_ = 0;
  KluQuadCorners corners_{POINT{-1, -1}, POINT{-1, -1}, POINT{-1, -1}, POINT{-1, -1}};
  KluQuadCorners saved_{};
  int dragCorner_ = -1, dragEdge_ = -1;
  int hover_ = 0;
  unsigned heldKey_ = 0;
  IroBase* floating_ = nullptr;
  IroBase* xor_ = nullptr;
  HCURSOR idleCursor_ = nullptr, cornerCursor_ = nullptr;
};
