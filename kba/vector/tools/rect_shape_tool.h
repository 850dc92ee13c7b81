// SPDX-License-Identifier: GPL-3.0-or-later
// The rectangle tool: the frame family's editing of a rectangle's frame, plus its corners: the
// corner form (square, rounded, rounded inwards, chamfered) from the property page's buttons
// and eight corner-rounding handles, two at each corner, that set the corner radius. A resize
// keeps the radius in document units; the ratio stored in the record is the radius over half the
// frame's shortest side, held within 0 to 1.
#pragma once

#include "kba/vector/tools/frame_shape_tool.h"

class CRectShapeTool final : public CFrameShapeTool {
 public:
  CRectShapeTool();

  uint32_t CornerStyle() const;
  float Ratio() const;
  POINT CornerHandle(int index) const { return corner_handles_[index]; }

 private:
  ~CRectShapeTool() override = default;

  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  void PlaceOwnHandles() override;
  void DrawOwnMarks(HDC dc, IOrvMapper* mapper) override;
  HCURSOR OwnHandleCursor(IOrvMapper* mapper, POINT at) override;
  bool PressOwnHandle(IOrvMapper* mapper, POINT at) override;
  void TrackDrag(POINT* point) override;
  void TrackOwnDrag(POINT* point) override;
  tagMEGAPPLINE_RT* DragOutline(const POINT view_corners[4]) override;
  void DrawOwnDragHandle(HDC dc, IOrvMapper* mapper) override;
  void StoreResizeOrRotation() override;
  bool StoreOwnDrag() override;
  void AfterDragCommit() override;

  // The corner handle within reach of the view point, or -1 (none with square corners).
  int CornerHandleAt(IOrvMapper* mapper, POINT at) const;
  // The radius the record's frame and the ratio give, in document units.
  int32_t Radius(float ratio) const;
  // The record takes the style and the radius of the radius control, in one undo step.
  HRESULT ApplyCorners(uint32_t style, int32_t radius);

  POINT corner_handles_[8]{};
  HCURSOR corner_cursor_;
  float working_ratio_ = 0;
  int32_t pressed_radius_ = 0;
  int corner_ = 0;
  POINT moving_corner_{};
};
