// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/frame_shape_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kba/orv_object.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/geometry/shape_outlines.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"

namespace {

// Each corner is an 8-byte POINT, so corner i starts at 44 + 8 * i. The fourth starts at 68 and
// ends before 76, the least record size that RefreshFromObject accepts.
constexpr size_t kCornersAt = 44;
constexpr uint32_t kSideCursor = 1685, kCornerCursor = 1118, kCentreCursor = 1675, kRotationCursor = 1680;
// Tool-panel commands: the property page, the rotation snap and the keep-shape option.
constexpr uint32_t kPropertyPage = 3, kRotationSnap = 32, kKeepShape = 91;
// Each mask joins two key bits, and the modifier handlers test it with a bitwise and, so either
// bit is enough.
constexpr uint32_t kShiftKeys = 0x01 | 0x10, kCtrlKeys = 0x02 | 0x20;
// A press on a handle becomes a drag once the pointer has gone further than this, in pixels.
constexpr int kDragThreshold = 2;
constexpr int kHandleReach = 5;
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr double kDegreesPerRadian = 57.29577951308232;
// Handle marks: hollow squares of 7 and 5 pixels, filled ones; the hollow and filled arrowhead.
constexpr int kLargeHollow = 1, kSmallHollow = 2, kLargeFilled = 3, kSmallFilled = 4;
constexpr int kHollowArrow = 1, kFilledArrow = 2;

// Handle 9, the centre, is odd too. It therefore gets the large square like a corner, and
// HoverCursor has to test for 9 before it asks this.
bool IsCorner(int handle) { return handle % 2 == 1; }

}  // namespace

// A corner beyond the end of the record reads as (0, 0), because RecordValue checks the size
// first; an empty record gives four zero corners.
void ReadFrameCorners(const std::vector<uint8_t>& record, POINT corners[4]) {
  for (int i = 0; i < 4; ++i) corners[i] = RecordValue<POINT>(record, kCornersAt + 8 * i);
}

// A corner that doesn't fit in the record is dropped; the record never grows here.
void WriteFrameCorners(std::vector<uint8_t>& record, const POINT corners[4]) {
  for (int i = 0; i < 4; ++i) PutRecordValue(record, kCornersAt + 8 * i, corners[i]);
}

// Two x values of 2,000,000,000 add up to more than 32 bits hold, yet their half fits again.
// Division drops the fraction: -3 and 0 give -1.
POINT HalfwayPoint(POINT a, POINT b) {
  // In 64 bits: a frame without a centre gives its handle 9 as the largest 32-bit point.
  return POINT{static_cast<LONG>((int64_t{a.x} + b.x) / 2), static_cast<LONG>((int64_t{a.y} + b.y) / 2)};
}

// Without a mapper the point comes back unchanged.
POINT ToViewPixel(IOrvMapper* mapper, POINT point) {
  POINT pixel = point;
  if (mapper) mapper->TransformPoints(&point, &pixel, 1, nullptr, nullptr, 0);
  return pixel;
}

// The reach is a square with its edge included: an offset of (5, 5) is a hit, (6, 0) is not.
bool WithinHandleReach(POINT a, POINT b) {
  return std::abs(a.x - b.x) <= kHandleReach && std::abs(a.y - b.y) <= kHandleReach;
}

// Takes ownership of the outline, so the caller must not use it afterwards. Null means there is
// nothing to draw.
void DrawOutlineInView(HDC dc, IOrvMapper* mapper, tagMEGAPPLINE_RT* outline) {
  if (!outline) return;
  DrawPathInView(dc, mapper, outline);
  DestroyMegaPPLine(outline);
}

void DrawGreyLine(HDC dc, IOrvMapper* mapper, POINT a, POINT b) {
  HPEN grey = CreatePen(PS_SOLID, 1, kGrey);
  HGDIOBJ kept = SelectObject(dc, grey);
  const POINT from = ToViewPixel(mapper, a), to = ToViewPixel(mapper, b);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  // The earlier pen goes back in first, because GDI doesn't delete a pen that is still selected
  // into a device context.
  SelectObject(dc, kept);
  DeleteObject(grey);
}

void DrawGreyFrame(HDC dc, IOrvMapper* mapper, const POINT corners[4]) {
  // The remainder closes the outline: for i = 3 the line runs from corner 3 back to corner 0.
  for (int i = 0; i < 4; ++i) DrawGreyLine(dc, mapper, corners[i], corners[(i + 1) % 4]);
}

CFrameShapeTool::CFrameShapeTool(uint32_t type, uint32_t size, intptr_t property_page, uint32_t drag_caption)
    : type_(type),
      size_(size),
      property_page_(property_page),
      drag_caption_(drag_caption),
      side_cursor_(KvdToolCursor(kSideCursor)),
      corner_cursor_(KvdToolCursor(kCornerCursor)),
      centre_cursor_(KvdToolCursor(kCentreCursor)),
      rotation_cursor_(KvdToolCursor(kRotationCursor)) {}

HRESULT CFrameShapeTool::OnAttach(HWND mainframe) {
  HRESULT result = CShapeTool::OnAttach(mainframe);
  if (FAILED(result)) return result;
  result = RefreshFromObject(false);
  // The property page gets its value even when reading the record failed; the caller still learns
  // of the failure from the result.
  ToolPanel().Pass(kPropertyPage, property_page_);
  return result;
}

void CFrameShapeTool::EraseMarks() {
  if (host_) host_->EraseFeedback(nullptr, this);
}

void CFrameShapeTool::DrawAllMarks() {
  if (host_) host_->DrawFeedback(nullptr, this);
}

// Reads the record into a buffer of its own and replaces record_ only on success, so after a
// failure the old record and its handles stay in force and the same marks are drawn again.
HRESULT CFrameShapeTool::RefreshFromObject(bool redraw) {
  if (!object_) return E_UNEXPECTED;
  // Erasing must come before the record changes: the marks are computed from record_, and drawing
  // them from new corners would not cancel the old ones.
  if (redraw) EraseMarks();
  uint32_t size = size_;
  // A fixed size_ is taken as it stands; only a size of 0 asks the object for the length.
  HRESULT result = size ? S_OK : object_->GetRecordSize(type_, &size, 1);
  if (SUCCEEDED(result) && size < kCornersAt + 32) result = E_FAIL;
  std::vector<uint8_t> read(size, 0);
  if (SUCCEEDED(result)) {
    result = object_->PackRecord(type_, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(read.data()), 1);
  }
  if (SUCCEEDED(result)) {
    record_ = std::move(read);
    PlaceHandles();
    RecordRead();
  }
  if (redraw) DrawAllMarks();
  return FAILED(result) ? result : S_OK;
}

void CFrameShapeTool::PlaceHandles() {
  POINT corners[4];
  RecordCorners(corners);
  // The rotation handle isn't stored in the record but derived from it, halfway from the centre
  // (handle 9) to handle 4. It has to be placed again whenever the corners change.
  rotation_handle_ = HalfwayPoint(FrameHandlePoint(corners, 9), FrameHandlePoint(corners, 4));
  PlaceOwnHandles();
}

void CFrameShapeTool::DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  if (record_.empty() || !mapper || !dc || !ShowsObjectPage(view)) return;
  // In this mix mode a second identical drawing restores the pixels, so the same code shows and
  // erases the marks. That works only while the record and the handles stay the same between the
  // two drawings.
  const int mode = SetROP2(dc, R2_NOTXORPEN);
  POINT corners[4], pixels[4];
  RecordCorners(corners);
  mapper->TransformPoints(corners, pixels, 4, nullptr, nullptr, 0);
  for (int handle = 1; handle <= 9; ++handle) {
    DrawHandleMark(dc, FrameHandlePoint(pixels, handle), IsCorner(handle) ? kLargeHollow : kSmallHollow);
  }
  const POINT centre = FrameHandlePoint(corners, 9);
  DrawGreyLine(dc, mapper, centre, rotation_handle_);
  DrawArrowHead(dc, ToViewPixel(mapper, centre), ToViewPixel(mapper, rotation_handle_), kHollowArrow);
  DrawOwnMarks(dc, mapper);
  SetROP2(dc, mode);
}

RECT CFrameShapeTool::MarkPointsBounds() const {
  if (record_.empty()) return RECT{};
  // The handles lie on the frame's corners and sides and at its centre, the rotation handle
  // between them, the rounding and arc handles and the grey outlines on or inside the frame.
  POINT corners[4];
  RecordCorners(corners);
  // The box starts at the first corner, not at zero. For corners with x from 100 to 300, a zero
  // start would stretch the left edge to 0.
  RECT box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const POINT& p : {corners[1], corners[2], corners[3], rotation_handle_}) {
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  }
  return box;
}

// Tests in the same order as HitTest, own handles, then the rotation handle, then the frame, so
// that where handles overlap the cursor matches the one a press would take. Null means that no
// handle is in reach.
HCURSOR CFrameShapeTool::HoverCursor(IOrvMapper* mapper, POINT at) {
  if (HCURSOR own = OwnHandleCursor(mapper, at)) return own;
  if (WithinHandleReach(ToViewPixel(mapper, rotation_handle_), at)) return rotation_cursor_;
  POINT corners[4], pixels[4];
  RecordCorners(corners);
  mapper->TransformPoints(corners, pixels, 4, nullptr, nullptr, 0);
  const int handle = HitTestFrameHandle(pixels, at);
  if (handle == 0) return nullptr;
  if (handle == 9) return centre_cursor_;
  return IsCorner(handle) ? corner_cursor_ : side_cursor_;
}

HRESULT CFrameShapeTool::OnMouseMove(IOrvView* view, POINT at) {
  if (!ShowsObjectPage(view)) return S_FALSE;
  const HRESULT moved = CShapeTool::OnMouseMove(view, at);
  // During a drag the cursor chosen before the press stays, even when the pointer passes over
  // other handles.
  if (dragging_ || record_.empty()) return moved;
  cursor_override_ = nullptr;
  IOrvMapper* mapper = nullptr;
  if (SUCCEEDED(view->GetDefaultMapper(&mapper)) && mapper) {
    cursor_override_ = HoverCursor(mapper, at);
    mapper->Release();
  }
  return moved;
}

HRESULT CFrameShapeTool::OnLButtonDown(IOrvView* view, POINT at) {
  if (!ShowsObjectPage(view)) return S_FALSE;
  // The last drag's state is cleared before the base class handles the press. A press that takes
  // no handle thus leaves kNone, and TrackDrag then moves nothing.
  drag_ = Drag::kNone;
  pending_ = active_ = false;
  handle_ = 0;
  pressed_at_ = at;
  return CShapeTool::OnLButtonDown(view, at);
}

void CFrameShapeTool::HitTest(POINT at) {
  if (record_.empty()) return;
  // Every press starts from the record, never from an earlier drag's frame.
  RecordCorners(working_);
  if (PressOwnHandle(drag_mapper_, at)) {
    drag_ = Drag::kOwn;
  } else if (WithinHandleReach(ToViewPixel(drag_mapper_, rotation_handle_), at)) {
    drag_ = Drag::kRotate;
    centre_ = FrameHandlePoint(working_, 9);
    moving_ = rotation_handle_;
    // Both angles start equal, so the turn is zero until the pointer moves.
    start_angle_ = angle_ = mrGetAngleRad(centre_, rotation_handle_);
  } else {
    POINT pixels[4];
    drag_mapper_->TransformPoints(working_, pixels, 4, nullptr, nullptr, 0);
    handle_ = HitTestFrameHandle(pixels, at);
    if (handle_) drag_ = Drag::kResize;
  }
  // A hit only makes the drag pending. TrackDrag makes it active after the threshold, so a plain
  // click on a handle changes nothing.
  pending_ = drag_ != Drag::kNone;
}

HRESULT CFrameShapeTool::BeginMarks(HDC dc) {
  const HRESULT selected = pen_.Select(dc, PS_SOLID, 1, RGB(0, 0, 255));
  if (FAILED(selected)) return selected;
  const CommandGroup panel = ToolPanel();
  // The options are copied from the panel's lowest state bit; during the drag OnUICommand flips
  // these copies.
  keep_shape_ = (panel.State(kKeepShape) & 1) != 0;
  snap_ = (panel.State(kRotationSnap) & 1) != 0;
  return S_OK;
}

void CFrameShapeTool::EndMarks(HDC dc) { pen_.Restore(dc); }

void CFrameShapeTool::StartDrag(POINT* start) {
  // Offsets are measured from the grabbed handle, not from the pointer.
  if (drag_ == Drag::kResize) *start = FrameHandlePoint(working_, handle_);
  last_ = *start;
}

POINT CFrameShapeTool::SnappedPoint(POINT point) const {
  POINT snapped = point;
  // Any answer but S_OK, other success codes included, falls back to the unsnapped point.
  if (document_->SnapPoint(drag_mapper_, selection_page_, &point, &snapped, nullptr, 0) != S_OK) snapped = point;
  return snapped;
}

void CFrameShapeTool::TrackDrag(POINT* point) {
  if (!dragging_) return;
  // Kept before any snapping, so that RepeatDragStep can run the step again from the raw pointer
  // position under changed options.
  last_ = *point;
  if (pending_) {
    const POINT pixel = ToViewPixel(drag_mapper_, *point);
    // One axis is enough: an offset of 2 pixels is still a click, 3 starts the drag. Once active,
    // the drag stays so even if the pointer returns to where it was pressed.
    if (std::abs(pixel.x - pressed_at_.x) > kDragThreshold || std::abs(pixel.y - pressed_at_.y) > kDragThreshold) {
      pending_ = false;
      active_ = true;
    }
  }
  if (!active_) return;
  switch (drag_) {
    case Drag::kResize: TrackResize(point); break;
    case Drag::kRotate: TrackRotation(point); break;
    case Drag::kOwn: TrackOwnDrag(point); break;
    case Drag::kNone: break;
  }
}

void CFrameShapeTool::TrackResize(POINT* point) {
  const POINT snapped = SnappedPoint(*point);
  // Each step starts again from the record's corners, so the resize depends only on the present
  // pointer and not on the path it took.
  RecordCorners(working_);
  ResizeFrame(working_, handle_, snapped, !keep_shape_);
  *point = snapped;
  ShowStatusPosition(nullptr, snapped.x, snapped.y);
  ShowStatusSize(nullptr, snapped.x - start_.x, snapped.y - start_.y);
  ShowRulerStart(start_.x, start_.y);
  ShowRulerEnd(snapped.x, snapped.y);
}

void CFrameShapeTool::TrackRotation(POINT* point) {
  POINT handle = *point;
  SnapConstrainedPoint(centre_, *point, &handle, snap_, document_, drag_mapper_, selection_page_);
  angle_ = mrGetAngleRad(centre_, handle);
  // The turn counts from the angle at the press: a handle pressed at 30 degrees and now at 75
  // turns the frame by 45.
  const double turn = angle_ - start_angle_;
  tagTRANSFORMMATRIX2D matrix{};
  mtMakeRotationMatrixRad(&matrix, nullptr, centre_.x, centre_.y, turn);
  POINT corners[4];
  RecordCorners(corners);
  // The whole turn is applied to the unturned corners of the record. Turning working_ a little
  // further at each step would add up rounding errors.
  mtTransformPoint(corners, working_, 4, &matrix);
  // The handle is taken from the turned frame, not from the pointer, so it keeps its place halfway
  // to handle 4 however far out the pointer is.
  moving_ = HalfwayPoint(centre_, FrameHandlePoint(working_, 4));
  *point = moving_;
  ShowStatusPosition(nullptr, moving_.x, moving_.y);
  ShowStatusAngle(nullptr, static_cast<float>(turn * kDegreesPerRadian));
  ShowRulerStart(moving_.x, moving_.y);
}

void CFrameShapeTool::EndDrag(POINT* point) {
  // The release point gets a full step of its own, so the working frame matches where the pointer
  // was let go.
  TrackDrag(point);
  ClearRulerEnd();
}

tagMEGAPPLINE_RT* CFrameShapeTool::DragOutline(const POINT view_corners[4]) {
  return CreateMegaPPLineAsRectangle(&view_corners[0], &view_corners[1], &view_corners[2], &view_corners[3], 1, 0);
}

void CFrameShapeTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT, POINT) {
  // Before the threshold is passed there is no rubber band.
  if (!active_) return;
  POINT pixels[4];
  mapper->TransformPoints(working_, pixels, 4, nullptr, nullptr, 0);
  // An override may return null, and then no outline is drawn; otherwise the outline belongs to
  // this method, which frees it.
  if (tagMEGAPPLINE_RT* outline = DragOutline(pixels)) {
    MegaPPLineToHDC(dc, outline, 0, 0);
    DestroyMegaPPLine(outline);
  }
  switch (drag_) {
    case Drag::kResize:
      DrawHandleMark(dc, FrameHandlePoint(pixels, handle_), IsCorner(handle_) ? kLargeFilled : kSmallFilled);
      break;
    case Drag::kRotate:
      DrawGreyLine(dc, mapper, centre_, moving_);
      DrawArrowHead(dc, ToViewPixel(mapper, centre_), ToViewPixel(mapper, moving_), kFilledArrow);
      break;
    case Drag::kOwn: DrawOwnDragHandle(dc, mapper); break;
    case Drag::kNone: break;
  }
}

HRESULT CFrameShapeTool::CommitRecord(uint32_t caption) {
  // The scope object must live until ApplyPacket has returned, so that the change falls within the
  // step it opens.
  const UndoStepScope step(document_, caption);
  return ApplyPacket(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record_.data()), true);
}

HRESULT CFrameShapeTool::Finish(IOrvMapper*, POINT, POINT) {
  // A click that never became a drag ends here, with no change to the record and no undo step.
  if (!active_ || record_.empty()) return S_FALSE;
  // The marks go while record_ still holds the corners they were drawn from; the store below
  // changes them.
  EraseMarks();
  if (drag_ == Drag::kOwn) {
    if (!StoreOwnDrag()) return S_FALSE;
  } else {
    StoreResizeOrRotation();
  }
  // The corners have changed, so the handles derived from them are placed anew before the commit.
  PlaceHandles();
  CommitRecord(drag_caption_);
  AfterDragCommit();
  return S_OK;
}

HRESULT CFrameShapeTool::OnModifierDown(uint32_t keys) {
  // Ctrl is tested first, so with both masks set only the snap is toggled. The command is fired at
  // the panel instead of changing snap_ here; the flip itself is in OnUICommand.
  if (keys & kCtrlKeys) {
    ToolPanel().Fire(kRotationSnap);
    ctrl_toggled_ = true;
    invoke_on_close_ = true;
    return S_FALSE;
  }
  if (!(keys & kShiftKeys)) return S_OK;
  ToolPanel().Fire(kKeepShape);
  return S_FALSE;
}

HRESULT CFrameShapeTool::OnModifierUp(uint32_t keys) {
  if (keys & kCtrlKeys) {
    // Only a press that was seen here is undone. A Ctrl key already down before the tool got its
    // events must not toggle the snap on release.
    if (ctrl_toggled_) {
      ToolPanel().Fire(kRotationSnap);
      ctrl_toggled_ = invoke_on_close_ = false;
    }
    return S_FALSE;
  }
  if (!(keys & kShiftKeys)) return S_OK;
  ToolPanel().Fire(kKeepShape);
  return S_FALSE;
}

void CFrameShapeTool::RepeatDragStep() {
  if (!dragging_) return;
  OnHideMarks();
  // TrackDrag overwrites its argument with the snapped or constrained point, so the repeat starts
  // from the raw pointer in last_.
  current_ = last_;
  TrackDrag(&current_);
  OnShowMarks();
}

HRESULT CFrameShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                     uint32_t command) {
  // Only these two commands of the tool's own panel are answered here; the rest go to the base
  // class. Outside a drag RepeatDragStep returns at once.
  if (ToolPanel().Is(manager, group) && (command == kRotationSnap || command == kKeepShape)) {
    if (command == kRotationSnap) {
      snap_ = !snap_;
    } else {
      keep_shape_ = !keep_shape_;
      RecordCorners(working_);
    }
    RepeatDragStep();
    return S_OK;
  }
  return CShapeTool::OnUICommand(context, view, manager, group, command);
}

// The fixed size of 80 bytes covers the corners, which end before 76, so the object isn't asked
// for its record size.
CBmpShapeTool::CBmpShapeTool() : CFrameShapeTool(kRecordBitmapObject, 80, 7, 2374) {}
