// SPDX-License-Identifier: GPL-3.0-or-later
// The text frame tool: the frame of a text object with five handles, in the middle of each side
// and in the centre. Dragging the centre moves the frame; dragging the bottom or top middle moves
// the baseline or the top side across the frame; dragging the left or right middle stretches the
// baseline along itself. A handle takes the drag only once the pointer has gone more than two
// pixels, a move beyond the opposite side is refused with the no-entry cursor, and Shift
// switches the baseline handles between snapping along the frame and snapping freely. The tool
// panel's frame options are the record's flag bits, shown on the panel whenever the record is
// read.
#pragma once

#include <cstdint>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/tools/handle_marks.h"

#include "kba/vector/tools/text_base_shape_tool.h"

class CTextFrameShapeTool : public CTextBaseShapeTool {
 public:
  CTextFrameShapeTool();

  // Whether the baseline handles snap freely rather than along the frame.
  bool FreeSnap() const { return free_snap_; }

 protected:
  ~CTextFrameShapeTool() override = default;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT RebuildLines(bool redraw) override;
  void AfterRefresh() override;
  void DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) override;

  HRESULT BeginMarks(HDC dc) override;
  void EndMarks(HDC dc) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  void HitTest(POINT at) override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* point) override;
  void EndDrag(POINT* point) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnModifierDown(uint32_t keys) override;
  HRESULT OnModifierUp(uint32_t keys) override { return OnModifierDown(keys); }
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;

 private:
  void ComputeHandlePoints();
  // The handle (1 to 9) whose point lies within 5 pixels of the view point, or 0.
  int HandleAt(IOrvMapper* mapper, POINT at) const;
  HCURSOR HandleCursor(int handle) const;
  // Where a drag of the handle may take the pointer: snapped, then held at the opposite side.
  POINT Snapped(POINT point) const;
  POINT Limited(POINT point);
  void ShowDragFeedback(POINT point);

  // The new frame of each kind of drag, written into the record.
  void MoveFrame(POINT by);
  // The baseline (or the top side) moved across the frame.
  void MoveSide(POINT by, bool baseline);
  void StretchBaseline(POINT to);
  // The stretch of a left or right handle's drag along the baseline, in the document.
  tagTRANSFORMMATRIX2D StretchTo(POINT to) const;
  // The record's baseline, in frame units, goes through the frame matrix `before` into the
  // document, is moved by `change` there and comes back through the record's frame as it is now.
  void RemapBaseline(const tagTRANSFORMMATRIX2D& before, const tagTRANSFORMMATRIX2D& change);
  // Width and height again from the corners, the baseline kept where it lies in the document.
  void FrameFromCorners();
  // The text style scaled by the factor, its copy taking the record's use and place.
  void ScaleTextStyle(float factor);

  // The tool-panel frame options; 1 when the command changed nothing.
  HRESULT FrameOption(uint32_t command);
  HRESULT SetFlagBits(uint32_t mask, uint32_t bits);
  void EnableModeItems(uint32_t mode, bool frame_follows_text) const;
  void RepeatDragStep();

  uint32_t Flags() const;
  void SetFlags(uint32_t flags);

  // The handle points in document units: 1, 2, 3 along the baseline, 4 the right middle, 5, 6, 7
  // along the top line back to its first point, 8 the left middle, 9 the centre.
  POINT points_[10]{};
  int handle_ = 0;
  bool pending_ = false;  // pressed on a handle, not yet moved past the threshold
  bool active_ = false;
  bool clamped_ = false;
  bool free_snap_ = false;
  POINT pressed_at_{};  // view pixels
  POINT last_{};
  HCURSOR side_cursor_ = nullptr;
  HCURSOR centre_cursor_ = nullptr;
  HCURSOR refused_cursor_ = nullptr;
  MarkPen pen_;
};
