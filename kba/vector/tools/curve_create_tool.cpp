// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/curve_create_tool.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/tool_events.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/document/document_objects.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/curve_node_points.h"
#include "kba/vector/tools/curve_record.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/export_side.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// Commands of the document command group.
enum : uint32_t {
  kCommandVariant = 4,
  kCommandConstrain = 32,
  kCommandStraight = 35,
  kCommandCurved = 36,
  kCommandCancel = 37,
  kCommandFinish = 38,
  kCommandContinue = 39,
  kCommandHandleMode = 40,
};
// Events to the control tool: hide and show its handles.
constexpr uint32_t kHideHandles = 307;
constexpr uint32_t kShowHandles = 308;
// The event after an undo or redo step.
constexpr uint32_t kUndoStepDone = 414;
constexpr uint32_t kCtrlBits = kModifierLeftCtrl | kModifierRightCtrl;
// A handle shorter than this on screen counts as no handle: the node stays a corner and the
// segment stays straight or ends without a curve handle.
constexpr int kCurvePixels = 9;
constexpr int kFirstNodePixels = 5;
constexpr int kSmallestPixels = 2;
constexpr int kEndNodePixels = 4;
constexpr COLORREF kControlColour = 0xFF0000;

// Reflects p through the node: node (10,10) and p (13,8) give (7,12). The handles on both sides of
// a smooth node are derived from each other this way.
POINT Mirror(POINT node, POINT p) { return {2 * node.x - p.x, 2 * node.y - p.y}; }

}  // namespace

// BeginMarks makes the control pen once and EndMarks leaves it alone, so it is freed here.
CCurveCreateTool::~CCurveCreateTool() {
  if (control_pen_) DeleteObject(control_pen_);
  editor_.Clear();
}

HRESULT CCurveCreateTool::OnAttach(HWND mainframe) {
  const HRESULT attached = CBaseCreateTool::OnAttach(mainframe);
  CommandGroup(ui_manager_, GUID_UIDocument).Fire(kCommandStraight);
  ShowIdleCommands();
  return attached;
}

void CCurveCreateTool::Enable(uint32_t command, bool enabled) {
  const CommandGroup group(ui_manager_, GUID_UIDocument);
  if (!group.Found()) return;
  if (enabled) group.Manager()->SetStateBits(group.Index(), command, kUIStateEnabled, 0);
  else group.Manager()->ClearStateBits(group.Index(), command, kUIStateEnabled, 0);
}

void CCurveCreateTool::ShowIdleCommands() {
  Enable(kCommandHandleMode, false);
  Enable(kCommandFinish, false);
  Enable(kCommandCancel, false);
  Enable(kCommandContinue, true);
}

// The last state sent is remembered, so repeated calls send the control tool no second event.
void CCurveCreateTool::ShowHandles(bool shown) {
  if (handles_shown_ == static_cast<int32_t>(shown)) return;
  handles_shown_ = shown;
  if (host_) KvdToolSendEvent(host_, this, shown ? kShowHandles : kHideHandles, nullptr);
}

// The mode is set directly as well as fired, so it does not depend on the command coming back
// through OnUICommand.
void CCurveCreateTool::SetCurved(bool curved) {
  curved_ = curved;
  CommandGroup(ui_manager_, GUID_UIDocument).Fire(curved ? kCommandCurved : kCommandStraight);
}

// Command 40's state shows the mode: enabled, shown and checked, or enabled and shown.
void CCurveCreateTool::SetHandleMode(bool on) {
  handle_mode_ = on;
  const CommandGroup group(ui_manager_, GUID_UIDocument);
  if (group.Found()) group.Manager()->SetState(group.Index(), kCommandHandleMode, on ? 13 : 12, 0);
  // Handle mode implies curved. Switching it off leaves curved_ as it is, so callers settle that
  // themselves.
  if (on) SetCurved(true);
}

// Distances are compared in view pixels, so a tolerance feels the same at every zoom. Without a
// drag mapper nothing is near.
bool CCurveCreateTool::Within(POINT a, POINT b, int pixels) const {
  return drag_mapper_ && PointsNearInView(a, b, drag_mapper_, pixels);
}

POINT CCurveCreateTool::Constrained(POINT origin, POINT pointer) const {
  POINT out = pointer;
  SnapConstrainedPoint(origin, pointer, &out, angle_constraint_ != 0, document_, drag_mapper_, ActivePage());
  return out;
}

// Returns the first node's exact coordinates, because Finish recognises a closed curve by
// comparing them for equality.
POINT CCurveCreateTool::OntoFirstNode(POINT point) const {
  return Within(point, first_node_, kFirstNodePixels) ? first_node_ : point;
}

HRESULT CCurveCreateTool::BeginMarks(HDC dc) {
  // With this raster operation, drawing the same marks a second time restores the pixels. Marks
  // must therefore be erased with the very points they were drawn with.
  SetROP2(dc, R2_NOTXORPEN);
  if (!control_pen_) control_pen_ = CreatePen(PS_DOT, 0, kControlColour);
  if (!control_pen_) return E_OUTOFMEMORY;
  saved_pen_ = SelectObject(dc, GetStockObject(BLACK_PEN));
  saved_brush_ = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const CommandGroup group(ui_manager_, GUID_UIDocument);
  const int32_t variant = group.Query<int32_t>(kCommandVariant, 0);
  // Variant 0 goes on from segment to segment and allows curves, 1 goes on with straight lines
  // only, 3 ends after one straight line. Any other value, such as 2, ends after one segment that
  // may be curved.
  continuing_ = variant == 0 || variant == 1;
  straight_only_ = variant == 1 || variant == 3;
  continue_curves_ = group.Checked(kCommandContinue);
  angle_constraint_ = group.Checked(kCommandConstrain);
  return S_OK;
}

void CCurveCreateTool::EndMarks(HDC dc) {
  if (saved_pen_) SelectObject(dc, saved_pen_);
  if (saved_brush_) SelectObject(dc, saved_brush_);
  saved_pen_ = saved_brush_ = nullptr;
}

// Draws from the members and ignores the two points passed in. While idle only the first node and
// its handle exist; afterwards the segment being dragged is drawn.
void CCurveCreateTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT, POINT) {
  POINT v[4] = {anchor_, control_, second_, end_};
  mapper->TransformPoints(v, v, 4, nullptr, nullptr, 0);
  if (idle_) {
    if (curved_) DrawMirroredControlLine(dc, v[0], v[1], control_pen_, true);
    else DrawHandleMark(dc, v[0], 1);
    return;
  }
  if (curved_) {
    DrawMirroredControlLine(dc, v[3], v[2], control_pen_, true);
    DrawBezierCurve(dc, v[0], v[1], v[2], v[3]);
    return;
  }
  DrawHandleMark(dc, v[3], 3);
  MoveToEx(dc, v[0].x, v[0].y, nullptr);
  LineTo(dc, v[3].x, v[3].y);
}

// Paints the curve in progress between drags, on the active page only. The flags and points come
// from the copy in shown_, but the path comes from the live editor_, so marks must be hidden
// before editor_ changes.
void CCurveCreateTool::OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  uint32_t page = 0;
  if (!shown_.in_progress || !view || !mapper || !dc || FAILED(view->GetCurrentPage(&page)) ||
      static_cast<int32_t>(page) != ActivePage()) {
    return;
  }
  const int previous = SetROP2(dc, R2_NOTXORPEN);
  const HPEN dotted = CreatePen(PS_DOT, 0, kControlColour);
  POINT v[2] = {shown_.anchor, shown_.control};
  mapper->TransformPoints(v, v, 2, nullptr, nullptr, 0);
  if (editor_.GetSegmentCount() > 0) {
    editor_.DrawCreationMarks(mapper, dc, shown_.handles || shown_.handle_moved);
    if (shown_.handle_moved) DrawControlLine(dc, v[0], v[1], dotted, false, false);
  } else if (shown_.curved) {
    DrawMirroredControlLine(dc, v[0], v[1], dotted, false);
  } else {
    DrawHandleMark(dc, v[0], 1);
  }
  if (dotted) DeleteObject(dotted);
  SetROP2(dc, previous);
}

void CCurveCreateTool::HideCurveMarks() {
  if (!shown_.in_progress) return;
  if (host_) host_->EraseFeedback(nullptr, this);
  // Cleared only after the erase, since OnPaintMarks draws nothing once in_progress is false.
  shown_ = ShownMarks{};
}

void CCurveCreateTool::ShowCurveMarks() {
  // Hiding first makes repeated calls harmless: marks drawn twice would cancel out.
  HideCurveMarks();
  if (idle_) return;
  shown_ = ShownMarks{true, curved_ != 0, handle_mode_ != 0, handle_moved_ != 0, anchor_, control_};
  if (host_) host_->DrawFeedback(nullptr, this);
}

void CCurveCreateTool::StartDrag(POINT* start) {
  // Uses the raw press, before snapping could move it off an existing end node. It may clear idle_
  // and turn on handle mode, so it has to precede the tests below.
  if (continue_curves_ && idle_ && editor_.GetPointCount() == 0) ContinueCurveAt(*start);
  *start = Snapped(drag_mapper_, *start);
  tracked_pointer_ = *start;
  segment_ = !idle_ && !handle_mode_;
  shift_held_ = 0;
  // In handle mode the drag pulls the handle of the last node instead of adding a segment.
  if (handle_mode_) {
    anchor_ = end_;
    return;
  }
  if (idle_) {
    anchor_ = control_ = first_node_ = end_ = second_ = *start;
    return;
  }
  end_ = second_ = OntoFirstNode(*start);
}

// Searches the objects under the press for one with an end point there. The first such object
// decides: if its curve cannot be taken up, the search stops and the tool resets.
void CCurveCreateTool::ContinueCurveAt(POINT press) {
  const int tolerance = curve_nodes::PixelsToDocument(drag_mapper_, kEndNodePixels);
  tagOBJECTDATA found{};
  int32_t flags = 0;
  while (document_->FindObjectAtPoint(&press, tolerance, ActivePage(), flags, &found, nullptr) == S_OK) {
    // Set before any continue, so that a skipped object leads on to the next one instead of
    // repeating the first search.
    flags = static_cast<int32_t>(kFindContinue);
    IOrvObject* object = nullptr;
    if (FAILED(document_->GetObjectInterface(&found, reinterpret_cast<void**>(&object))) || !object) continue;
    // The document hands out a reference of its own: it goes back once the curve is read.
    tagOBJECTENDPOINTTEST test{press, tolerance};
    const bool onEnd = object->Command(kCommandIsOnEndPoint, &test) == S_OK;
    const bool takenUp = onEnd && TakeUpCurve(object, press, tolerance);
    object->Release();
    if (!onEnd) continue;
    if (!takenUp) {
      CancelCurve();
      return;
    }
    // The curve has to be the selected object, because Commit applies the extended outline to the
    // selection.
    if (IOrvSelection* selection = nullptr; SUCCEEDED(document_->GetSelection(&selection)) && selection) {
      selection->DeselectAll();
      selection->Select(&found);
      selection->Release();
    }
    ShowHandles(false);
    idle_ = 0;
    return;
  }
}

bool CCurveCreateTool::TakeUpCurve(IOrvObject* object, POINT press, int tolerance) {
  uint32_t size = 0;
  if (object->GetRecordSize(kRecordCurve, &size, 1) != S_OK || size < kTransportHeaderSize) return false;
  // Whole 8-byte cells keep the record aligned: a size of 20 takes 3 cells, 24 bytes.
  std::vector<uint64_t> storage((size + 7) / 8);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(storage.data());
  if (object->PackRecord(kRecordCurve, size, record, 1) != S_OK) return false;
  const CurveBlock outline = CurveRecordOutline(record);
  if (!outline) return false;
  // From here on a failure leaves the path loaded in editor_; the caller's CancelCurve clears it.
  editor_.LoadPath(mpplMegaPackRecord(outline.get()));
  NodeHit hit;
  if (!editor_.FindOpenEnd(press, tolerance, -1, &hit)) return false;
  // The curve grows at its end: a press on its start turns it round.
  if (hit.part == kPartStart) editor_.ReversePath(hit.path);
  editor_.SetCurrentPath(hit.path);
  // Read after a possible reversal, so the last segment is the one at the pressed end.
  const NodeSegment& last = editor_.Path(hit.path).segments.back();
  anchor_ = end_ = last.end;
  first_node_ = editor_.GetStartPoint(hit.path);
  if (straight_only_) {
    control_ = anchor_;
    SetCurved(false);
  } else {
    // The new segment leaves in the direction the old one arrived: end (100,100) with control2
    // (80,90) gives (120,110). Handle mode lets this same drag adjust it.
    control_ = Mirror(last.end, last.control2);
    SetHandleMode(true);
  }
  return true;
}

// The pointer holds the handle of the next segment; this segment's own handle lies opposite. With
// the end at (50,50) and the handle at (60,50), second_ becomes (40,50).
void CCurveCreateTool::PullEndHandle(POINT pointer) {
  const POINT handle = Constrained(end_, pointer);
  second_ = Mirror(end_, handle);
}

void CCurveCreateTool::TrackDrag(POINT* current) {
  if (!dragging_) return;
  tracked_pointer_ = *current;
  const POINT pointer = *current;
  if (handle_mode_) {
    control_ = Constrained(anchor_, pointer);
  } else if (idle_ && curved_) {
    control_ = Constrained(anchor_, pointer);
  } else if (idle_) {
    control_ = Snapped(drag_mapper_, pointer);
    if (!straight_only_ && !Within(control_, anchor_, kCurvePixels)) SetCurved(true);
    // Straight lines need no handle, so the first move already leaves the idle state and the same
    // drag draws the first segment.
    if (straight_only_) {
      end_ = OntoFirstNode(Constrained(anchor_, pointer));
      control_ = anchor_;
      idle_ = 0;
      segment_ = 1;
      ShowHandles(false);
      ShowCurveMarks();
    }
  } else if (straight_only_) {
    end_ = OntoFirstNode(Constrained(anchor_, pointer));
  } else if (curved_ && shift_held_ && segment_) {
    // Shift moves the node together with its handles. With end (50,50) and second (40,50) the
    // offset is (10,0); a pointer at (70,60), if not snapped, gives end (60,60) and second
    // (50,60).
    const POINT snapped = Snapped(drag_mapper_, pointer);
    end_ = {snapped.x - handle_offset_.x, snapped.y - handle_offset_.y};
    second_ = {pointer.x - 2 * handle_offset_.x, pointer.y - 2 * handle_offset_.y};
  } else if (curved_) {
    if (Within(pointer, end_, kCurvePixels)) second_ = end_;
    else PullEndHandle(pointer);
  } else if (!Within(Snapped(drag_mapper_, pointer), end_, kCurvePixels)) {
    SetCurved(true);
    // The segment was straight until now, so it starts without a handle.
    control_ = anchor_;
    PullEndHandle(pointer);
  }
  const POINT from = anchor_;
  const POINT to = idle_ ? control_ : end_;
  ShowStatusAngle(ui_manager_, static_cast<float>(AngleDegrees(from, to)));
  ShowDragFeedback(from, to);
}

HRESULT CCurveCreateTool::Finish(IOrvMapper* mapper, POINT, POINT) {
  // Handle mode lasts for one drag; the next press draws a segment again.
  if (handle_mode_) {
    HideCurveMarks();
    SetHandleMode(false);
    if (straight_only_ || Within(control_, anchor_, kCurvePixels)) SetCurved(false);
    handle_moved_ = 1;
    ShowCurveMarks();
    return S_OK;
  }
  // The first release only places the first node. Nothing is committed until a segment exists.
  if (idle_) {
    if (IOrvSelection* selection = nullptr; SUCCEEDED(document_->GetSelection(&selection)) && selection) {
      selection->DeselectAll();
      selection->Release();
    }
    ShowHandles(false);
    idle_ = 0;
    if (straight_only_ || Within(control_, anchor_, kCurvePixels)) SetCurved(false);
    first_node_ = anchor_;
    Enable(kCommandContinue, false);
    ShowCurveMarks();
    return S_OK;
  }
  POINT box[4] = {anchor_, end_, control_, second_};
  mapper->TransformPoints(box, box, 4, nullptr, nullptr, 0);
  // A straight segment is measured by its two ends alone, so leftover control points cannot make a
  // mere click look large enough.
  const int used = curved_ ? 4 : 2;
  const auto [left, right] = std::minmax_element(box, box + used, [](POINT a, POINT b) { return a.x < b.x; });
  const auto [top, bottom] = std::minmax_element(box, box + used, [](POINT a, POINT b) { return a.y < b.y; });
  if (right->x - left->x < kSmallestPixels && bottom->y - top->y < kSmallestPixels) return S_OK;

  // Must come before the path changes, as the marks are drawn from editor_.
  HideCurveMarks();
  if (editor_.PathCount() == 0) editor_.NewPath();
  if (curved_) editor_.AddBezier(anchor_, control_, second_, end_);
  else editor_.AddLine(anchor_, end_);
  const bool closed = end_.x == first_node_.x && end_.y == first_node_.y;
  editor_.SetClosed(closed);
  editor_.Normalise();
  const HRESULT committed = Commit();
  if (!continuing_ || closed) {
    Reset();
  } else {
    anchor_ = end_;
    if (!curved_ || Within(second_, end_, kCurvePixels)) {
      SetCurved(false);
      control_ = anchor_;
    } else {
      // Mirroring the handle makes the next segment join smoothly.
      control_ = Mirror(end_, second_);
    }
    Enable(kCommandHandleMode, true);
    Enable(kCommandFinish, true);
    Enable(kCommandCancel, true);
    Enable(kCommandContinue, false);
    SetHandleMode(false);
    handle_moved_ = 0;
    ShowCurveMarks();
  }
  if (SUCCEEDED(committed)) RedrawNewObject();
  return committed;
}

// Touches only the tool's state: segments already committed stay in the document.
void CCurveCreateTool::CancelCurve() {
  HideCurveMarks();
  Reset();
}

void CCurveCreateTool::Reset() {
  ShowHandles(true);
  idle_ = 1;
  SetCurved(false);
  SetHandleMode(false);
  handle_moved_ = 0;
  // Follows SetHandleMode, which sets command 40 to enabled; here it is disabled again.
  ShowIdleCommands();
  editor_.Clear();
}

// Stores the whole outline each time, not just the new segment. A curve taken up from the document
// already has a segment, so its first addition counts as a later one.
HRESULT CCurveCreateTool::Commit() {
  tagMEGAPPLINE_RT outline{};
  editor_.StorePath(&outline);
  const bool first = editor_.GetSegmentCount() < 2;
  ObjectRecord record = CurveRecord(outline, first ? 4 : 0);
  Delete(outline);
  // A later segment's record replaces the curve being built, the selected object.
  if (first) return CreateObject(record, kUndoNewCurve, ObjectStyles::kDrawn);
  return CreateObject(record, kUndoNewCurve, ObjectStyles::kNone, kReceiveApplyToSelection);
}

HRESULT CCurveCreateTool::OnUICommand(void*, IOrvView*, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  const CommandGroup commands(ui_manager_, GUID_UIDocument);
  if (manager != ui_manager_ || !commands.Found() || group != commands.Index()) return 1;
  switch (command) {
    case kCommandConstrain:
      angle_constraint_ = !angle_constraint_;
      // Applies the changed constraint at once, without waiting for the pointer to move.
      if (dragging_) Retrack();
      return S_OK;
    case kCommandStraight: curved_ = 0; return S_OK;
    case kCommandCurved:
      curved_ = 1;
      control_ = anchor_;
      return S_OK;
    case kCommandCancel: CancelCurve(); return S_OK;
    case kCommandHandleMode:
      HideCurveMarks();
      SetHandleMode(!handle_mode_);
      ShowCurveMarks();
      return S_OK;
    case kCommandFinish: {
      if (editor_.PathCount() == 0) return S_OK;
      HideCurveMarks();
      // A curve of one segment is not finished yet: it stays in progress.
      if (editor_.GetSegmentCount() < 2) {
        ShowCurveMarks();
        return S_OK;
      }
      const HRESULT committed = Commit();
      if (SUCCEEDED(committed)) RedrawNewObject();
      Reset();
      return committed;
    }
    default: return 1;
  }
}

HRESULT CCurveCreateTool::OnKeyDown(uint32_t key) {
  if (key == kToolKeyEscape && !dragging_) {
    CancelCurve();
    return S_OK;
  }
  // Consumed here, so the base class does not see these keys.
  if (key >= 11 && key <= 14) return S_OK;
  return CBaseCreateTool::OnKeyDown(key);
}

// Holding Ctrl inverts the angle constraint.
void CCurveCreateTool::Retrack() {
  // Erase before TrackDrag moves the points, or the old marks would stay on screen.
  OnHideMarks();
  POINT pointer = tracked_pointer_;
  TrackDrag(&pointer);
  OnShowMarks();
}

HRESULT CCurveCreateTool::OnModifierDown(uint32_t modifier) {
  if (modifier & kCtrlBits) {
    CommandGroup(ui_manager_, GUID_UIDocument).Fire(kCommandConstrain);
    return S_OK;
  }
  if (!(modifier & kModifierShift)) return S_FALSE;
  if (dragging_) {
    shift_held_ = 1;
    // Taken as Shift goes down, so the handle keeps its present length and direction while the
    // node moves.
    handle_offset_ = {end_.x - second_.x, end_.y - second_.y};
    Retrack();
  } else if (!idle_ && editor_.GetSegmentCount() > 0 && !straight_only_) {
    HideCurveMarks();
    SetHandleMode(true);
    ShowCurveMarks();
  }
  return S_OK;
}

HRESULT CCurveCreateTool::OnModifierUp(uint32_t modifier) {
  // The command toggles, so firing it again on release restores the constraint that held before
  // Ctrl.
  if (modifier & kCtrlBits) return OnModifierDown(modifier);
  if (!(modifier & kModifierShift) || !dragging_) return S_FALSE;
  shift_held_ = 0;
  Retrack();
  return S_OK;
}

void CCurveCreateTool::OnCancelTransient() {
  HideCurveMarks();
  ShowHandles(true);
  CBaseCreateTool::OnCancelTransient();
}

void CCurveCreateTool::OnRangeEvent(IOrvTool*, uint32_t code, void*) {
  // The step may have changed or removed the object that the next Commit would replace, so the
  // curve in progress is dropped.
  if (code == kUndoStepDone) CancelCurve();
}
