// SPDX-License-Identifier: GPL-3.0-or-later
// The tools that edit an object's four-point frame in place: nine handles and a rotation handle
// on the frame; dragging a handle resizes or distorts the frame, dragging the rotation handle
// turns it about the centre, with exclusive-or rubber bands while the pointer moves and one
// undo step at the release. Shift held inverts the keep-shape option, Ctrl held the 15-degree
// snap of the rotation. The bitmap tool is this tool as it stands; the rectangle, ellipse and
// star tools add handles of their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/shape_tool.h"

// The record's frame corners P1..P4 (bytes 44 to 75) and their writing back.
void ReadFrameCorners(const std::vector<uint8_t>& record, POINT corners[4]);
void WriteFrameCorners(std::vector<uint8_t>& record, const POINT corners[4]);
// A value at a byte offset of a record.
template <typename T>
T RecordValue(const std::vector<uint8_t>& record, size_t at);
template <typename T>
void PutRecordValue(std::vector<uint8_t>& record, size_t at, T value);
// Halfway between two points, each coordinate halved toward zero.
POINT HalfwayPoint(POINT a, POINT b);
// A document point in view pixels through the mapper.
POINT ToViewPixel(IOrvMapper* mapper, POINT point);
// True when the two view points lie within 5 pixels of each other on both axes.
bool WithinHandleReach(POINT a, POINT b);
// A poly-polyline of document points drawn through the mapper into the view and freed.
void DrawOutlineInView(HDC dc, IOrvMapper* mapper, tagMEGAPPLINE_RT* outline);
// A line between two document points drawn in light grey through the mapper.
void DrawGreyLine(HDC dc, IOrvMapper* mapper, POINT a, POINT b);
// The outline P1, P2, P3, P4, P1 of the frame in light grey.
void DrawGreyFrame(HDC dc, IOrvMapper* mapper, const POINT corners[4]);

class CFrameShapeTool : public CShapeTool {
 public:
  // The object's record of `type`, `size` bytes (0: whatever size the object gives), the value
  // that the property page's command gets at the start, and the undo caption of a drag.
  CFrameShapeTool(uint32_t type, uint32_t size, intptr_t property_page, uint32_t drag_caption);

  const std::vector<uint8_t>& Record() const { return record_; }
  POINT RotationHandle() const { return rotation_handle_; }

 protected:
  ~CFrameShapeTool() override = default;

  enum class Drag { kNone, kResize, kRotate, kOwn };

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  void OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) override { DrawMarksInView(view, mapper, dc); }
  void DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) override;
  HRESULT OnModifierDown(uint32_t keys) override;
  HRESULT OnModifierUp(uint32_t keys) override;
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  HRESULT BeginMarks(HDC dc) override;
  void EndMarks(HDC dc) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;
  void HitTest(POINT at) override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* point) override;
  void EndDrag(POINT* point) override;
  HRESULT RefreshFromObject(bool redraw) override;
  RECT MarkPointsBounds() const override;

  // What a member adds to the frame family.
  // The handles of the record, after every change of it (the rotation handle is the base's).
  virtual void PlaceOwnHandles() {}
  // Marks of its own, drawn after the frame's handles in the mix mode of the marks.
  virtual void DrawOwnMarks(HDC, IOrvMapper*) {}
  // The cursor of one of its handles under the view point, or null.
  virtual HCURSOR OwnHandleCursor(IOrvMapper*, POINT) { return nullptr; }
  // After the record was read again, before the marks are drawn again.
  virtual void RecordRead() {}
  // At a press on the record's state: takes the drag with a handle of its own (true), before the
  // rotation handle and the frame handles are tested.
  virtual bool PressOwnHandle(IOrvMapper*, POINT) { return false; }
  virtual void TrackOwnDrag(POINT*) {}
  // The outline of the working frame of the drag in view pixels; null for none.
  virtual tagMEGAPPLINE_RT* DragOutline(const POINT view_corners[4]);
  virtual void DrawOwnDragHandle(HDC, IOrvMapper*) {}
  // The drag's change in the record, before the commit; for its own drag the answer says
  // whether there is one.
  virtual void StoreResizeOrRotation() { WriteFrameCorners(record_, working_); }
  virtual bool StoreOwnDrag() { return false; }
  // After a committed drag.
  virtual void AfterDragCommit() {}

  // Erasing and drawing the tool's marks in every view.
  void EraseMarks();
  void DrawAllMarks();
  // The record applied to the object in one undo step with the caption.
  HRESULT CommitRecord(uint32_t caption);
  // The rotation handle and the member's handles placed for the record.
  void PlaceHandles();
  // Runs the drag's step again with the last pointer, with the marks hidden around it.
  void RepeatDragStep();
  // The document-snapped point (the tool page's snapping through the drag's mapper).
  POINT SnappedPoint(POINT point) const;
  void RecordCorners(POINT corners[4]) const { ReadFrameCorners(record_, corners); }

  std::vector<uint8_t> record_;
  POINT working_[4]{};
  Drag drag_ = Drag::kNone;
  bool pending_ = false;
  bool active_ = false;
  int handle_ = 0;
  POINT pressed_at_{};  // view pixels
  POINT last_{};
  bool keep_shape_ = false;
  bool snap_ = false;
  POINT centre_{};
  POINT moving_{};

 private:
  void TrackResize(POINT* point);
  void TrackRotation(POINT* point);
  HCURSOR HoverCursor(IOrvMapper* mapper, POINT at);

  uint32_t type_;
  uint32_t size_;
  intptr_t property_page_;
  uint32_t drag_caption_;
  POINT rotation_handle_{};
  double start_angle_ = 0;
  double angle_ = 0;
  bool ctrl_toggled_ = false;
  HCURSOR side_cursor_;
  HCURSOR corner_cursor_;
  HCURSOR centre_cursor_;
  HCURSOR rotation_cursor_;
  MarkPen pen_;
};

// The bitmap tool: the frame family as it stands, on a bitmap object's record.
class CBmpShapeTool final : public CFrameShapeTool {
 public:
  CBmpShapeTool();

 private:
  ~CBmpShapeTool() override = default;
};

template <typename T>
T RecordValue(const std::vector<uint8_t>& record, size_t at) {
  T value{};
  if (at + sizeof value <= record.size()) std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

template <typename T>
void PutRecordValue(std::vector<uint8_t>& record, size_t at, T value) {
  if (at + sizeof value <= record.size()) std::memcpy(record.data() + at, &value, sizeof value);
}
