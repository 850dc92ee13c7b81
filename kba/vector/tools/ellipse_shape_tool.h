// SPDX-License-Identifier: GPL-3.0-or-later
// The ellipse tool: the frame family's editing of an ellipse's frame, plus arcs and pies: the
// start and end angle with a handle on each end of the arc, and the property page's angle and
// arc-kind controls, the swap of the two angles and the whole ellipse. Equal angles make a whole
// ellipse, which shows no arc handles.
#pragma once

#include "kba/vector/tools/frame_shape_tool.h"

class CEllipseShapeTool final : public CFrameShapeTool {
 public:
  CEllipseShapeTool();

  float StartAngle() const;
  float EndAngle() const;
  int32_t ArcKind() const;
  bool IsArc() const { return StartAngle() != EndAngle(); }
  // 0 the start-angle end, 1 the end-angle end.
  POINT ArcHandle(int end) const { return arc_handles_[end]; }

 private:
  ~CEllipseShapeTool() override = default;

  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  void PlaceOwnHandles() override;
  void DrawOwnMarks(HDC dc, IOrvMapper* mapper) override;
  HCURSOR OwnHandleCursor(IOrvMapper* mapper, POINT at) override;
  bool PressOwnHandle(IOrvMapper* mapper, POINT at) override;
  void TrackOwnDrag(POINT* point) override;
  tagMEGAPPLINE_RT* DragOutline(const POINT view_corners[4]) override;
  void DrawOwnDragHandle(HDC dc, IOrvMapper* mapper) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  bool StoreOwnDrag() override;
  void AfterDragCommit() override;

  // 1 or 2 for the arc handle within reach of the view point, else 0 (always 0 without an arc).
  int ArcHandleAt(IOrvMapper* mapper, POINT at) const;
  // The angles of the arc being dragged: the new one at the dragged end.
  float DraggedStart() const { return dragged_ == 1 ? new_angle_ : StartAngle(); }
  float DraggedEnd() const { return dragged_ == 2 ? new_angle_ : EndAngle(); }
  void PassAngles() const;
  HRESULT CommitCommand();

  POINT arc_handles_[2]{};
  HCURSOR arc_cursor_;
  int dragged_ = 0;
  float reference_angle_ = 0;
  int32_t pressed_kind_ = 0;
  float new_angle_ = 0;
  POINT moving_arc_{};
};
