// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/guide_line_tool.h"

#include <algorithm>

#include "kba/tool_events.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/command_group.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

// The view commands that start a placement.
constexpr uint32_t kNewVerticalCommand = 26;
constexpr uint32_t kNewHorizontalCommand = 27;
constexpr uint32_t kMoveOriginCommand = 28;
// Document command 0 holds the current tool's number; 2 is the control tool's.
constexpr uint32_t kCurrentToolCommand = 0;
constexpr int32_t kControlToolNumber = 2;
// Events to the other tools: the pointer is held by a drag, or free again.
constexpr uint32_t kCaptureReleased = 300;
constexpr uint32_t kCaptureTaken = 301;
constexpr uint32_t kGuideLineQueryEvent = 310;
// A guide line is hit within this many pixels.
constexpr int kHitTolerance = 2;
// Under R2_NOTXORPEN over white paper a pen shows its own colour: channel 192 over 255 gives not
// (192 xor 255) = 192. A second pass gives 255 again, which is how the marks are erased.
constexpr COLORREF kDragColour = RGB(192, 192, 192);
constexpr COLORREF kMarkColour = RGB(0, 255, 0);

}  // namespace

CGLTool::CGLTool() {
  horizontal_resize_ = LoadCursorW(nullptr, IDC_SIZEWE);
  vertical_resize_ = LoadCursorW(nullptr, IDC_SIZENS);
  move_ = LoadCursorW(nullptr, IDC_SIZEALL);
  // This tool answers the guide-line question; its own presses do not ask it.
  no_guide_line_query_ = 1;
}

// The enumeration opened in CanStart stays open for the whole placement, so it is closed here too,
// while guide_lines_ still exists.
CGLTool::~CGLTool() { CloseGuides(); }

// Without a document the attach still succeeds. guide_lines_ and layers_ then stay empty, and
// CanStart and AnswerGuideLineQuery turn everything down with S_FALSE.
HRESULT CGLTool::OnAttach(HWND) {
  if (!document_) return S_OK;
  document_->GetGuideLines(&guide_lines_);
  document_->GetVirtualLayers(&layers_);
  return S_OK;
}

void CGLTool::Announce(uint32_t code) {
  if (host_) KvdToolSendEvent(host_, this, code, nullptr);
}

// The value is 0 when there is no layer interface. Blocked then reads the visible property as 0
// and answers true, so no guide line can be picked up or queried without layers.
int64_t CGLTool::LayerProperty(int32_t layer, uint32_t id) const {
  int64_t value = 0;
  if (layers_) layers_->Properties(0, layer, &id, &value, 1);
  return value;
}

void CGLTool::SetLayerProperty(int32_t layer, uint32_t id, int64_t value) {
  if (layers_) layers_->Properties(1, layer, &id, &value, 1);
}

// The page starts as 1, so a null view counts as an ordinary page. Only page number 0 selects the
// master page's guide layer.
int32_t CGLTool::GuideLayer(IOrvView* view) const {
  uint32_t page = 1;
  if (view) view->GetCurrentPage(&page);
  return page == 0 ? kLayerMasterGuides : kLayerGuides;
}

bool CGLTool::Blocked(IOrvView* view) const {
  const int32_t layer = GuideLayer(view);
  return LayerProperty(layer, kLayerLocked) || !LayerProperty(layer, kLayerVisible);
}

// Accepts a command only from the active view's own UI manager and only in its view group, because
// the command numbers mean something only relative to that group. Anything else returns S_FALSE
// with the state unchanged.
HRESULT CGLTool::OnUICommand(void*, IOrvView*, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  if (!active_view_ || dragging_ || !manager) return S_FALSE;
  COrvSmartPtr<IOrvUIManager> view_manager;
  if (FAILED(active_view_->GetViewUIManager(&view_manager, 1)) || view_manager.get() != manager) return S_FALSE;
  const CommandGroup view_commands(manager, GUID_UIView);
  if (!view_commands.Found() || view_commands.Index() != group) return S_FALSE;
  int32_t state = kIdle;
  switch (command) {
    case kNewVerticalCommand: state = kNewVertical; break;
    case kNewHorizontalCommand: state = kNewHorizontal; break;
    case kMoveOriginCommand: state = kMovingOrigin; break;
    default: return S_FALSE;
  }
  // Moving the origin does not touch the guide layer, so a locked or hidden layer stops only the
  // two commands that add a line.
  if (state != kMovingOrigin && Blocked(active_view_)) return S_FALSE;
  Announce(kCaptureTaken);
  // The state has to be set before the press below is sent: CanStart picks its branch by it, and
  // with kIdle it would look for an existing line under the pointer.
  state_ = state;
  // A press at once: the new line follows the pointer until the button comes up.
  tagTOOLEVENT_MOUSE press{24, 1, active_view_, 0, 0};
  if (host_) KvdToolSendEvent(host_, nullptr, kToolLeftDown, &press);
  return S_OK;
}

// Works in document units: the point and the pixel tolerance are both converted, so the reach on
// screen stays the same at any zoom. The caller owns the enumeration behind the handle and must
// keep it open during the call.
HRESULT CGLTool::HitGuideLine(IOrvMapper* mapper, POINT at, tagORVGUIDEENUM* handle, CStdNode** node) const {
  POINT mapped = at;
  mapper->TransformPoints(&at, &mapped, 1, nullptr, nullptr, kMapToDocument);
  const int pixels = kHitTolerance;
  int tolerance = 0;
  mapper->ConvertCoords(&pixels, &tolerance, 1, kMapLengths | kMapToDocument);
  return guide_lines_->HitTest(handle, &mapped, tolerance, node);
}

// S_OK means that the press belongs to this tool, S_FALSE that the asking tool may keep it. While
// a placement is running the answer is S_OK without any hit test.
HRESULT CGLTool::AnswerGuideLineQuery(const GuideLineQuery* query) {
  if (state_ != kIdle) return S_OK;
  if (!query || !query->view || !guide_lines_) return S_FALSE;
  const CommandGroup commands = CommandGroup::OfDocument(document_);
  if (commands.Query<int32_t>(kCurrentToolCommand, -1) != kControlToolNumber) return S_FALSE;
  COrvSmartPtr<IOrvMapper> mapper;
  uint32_t page = 0;
  if (FAILED(query->view->GetDefaultMapper(&mapper)) || !mapper || FAILED(query->view->GetCurrentPage(&page))) {
    return S_FALSE;
  }
  if (Blocked(query->view)) return S_FALSE;
  // This enumeration is local to the question and is closed before returning. guides_handle_ stays
  // untouched, since a query starts no drag; CanStart repeats the hit test and keeps its own
  // handle.
  tagORVGUIDEENUM* handle = nullptr;
  if (FAILED(guide_lines_->BeginEnum(page, &handle))) return S_FALSE;
  CStdNode* node = nullptr;
  const HRESULT hit = HitGuideLine(mapper.get(), query->at, handle, &node);
  guide_lines_->EndEnum(handle);
  return hit == S_OK ? S_OK : S_FALSE;
}

HRESULT CGLTool::OnOtherEvent(IOrvTool*, uint32_t code, void* record) {
  if (code != kGuideLineQueryEvent) return S_FALSE;
  return AnswerGuideLineQuery(static_cast<const GuideLineQuery*>(record));
}

// Turns a press into one of the four placements. From kIdle it must hit an existing line; in the
// other states OnUICommand has already chosen the work. For the guide-line states guides_handle_
// stays open on success, because Finish edits the list through it.
HRESULT CGLTool::CanStart(POINT at, IOrvMapper* mapper) {
  if (!guide_lines_ || !active_view_) return S_FALSE;
  uint32_t page = 0;
  active_view_->GetCurrentPage(&page);
  if (state_ == kIdle) {
    if (Blocked(active_view_) || FAILED(guide_lines_->BeginEnum(page, &guides_handle_))) return S_FALSE;
    if (HitGuideLine(mapper, at, guides_handle_, &guide_node_) != S_OK) {
      CloseGuides();
      return S_FALSE;
    }
    // The line's direction and old coordinate are kept for the drag: horizontal_ decides which
    // pointer coordinate counts, and position_ is where BeginMarks and EndMarks draw the old
    // place.
    guide_lines_->GetInfo(guides_handle_, guide_node_, &horizontal_, &position_);
    state_ = kMoving;
    Announce(kCaptureTaken);
  } else if (state_ == kNewHorizontal || state_ == kNewVertical) {
    if (FAILED(guide_lines_->BeginEnum(page, &guides_handle_))) {
      state_ = kIdle;
      return S_FALSE;
    }
    horizontal_ = state_ == kNewHorizontal;
  } else if (state_ == kMovingOrigin) {
    if (const auto* origin = reinterpret_cast<const POINT*>(LayerProperty(kLayerPageSetup, kLayerSheetOrigin))) {
      origin_ = *origin;
    }
  }
  // The cursor points across the line, the way it can move: a horizontal line (state 1, or state 3
  // with horizontal_ set) gets the up-and-down cursor, a vertical one the left-and-right cursor.
  const bool up_down = state_ == kNewHorizontal || (state_ == kMoving && horizontal_);
  SetCursor(state_ == kMovingOrigin ? move_ : up_down ? vertical_resize_ : horizontal_resize_);
  return S_OK;
}

// Only one coordinate of the point matters: y for a horizontal line, x for a vertical one.
// ConvertCoords takes its first value as an x unless kMapFirstIsY is given, so the flag has to
// follow the direction.
void CGLTool::DrawAcross(HDC dc, POINT at, bool horizontal) const {
  const int coordinate = horizontal ? at.y : at.x;
  int pixel = 0;
  drag_mapper_->ConvertCoords(&coordinate, &pixel, 1, horizontal ? kMapFirstIsY : 0);
  if (horizontal) {
    MoveToEx(dc, client_.left, pixel, nullptr);
    LineTo(dc, client_.right, pixel);
  } else {
    MoveToEx(dc, pixel, client_.top, nullptr);
    LineTo(dc, pixel, client_.bottom);
  }
}

void CGLTool::DrawCross(HDC dc, POINT at) const {
  DrawAcross(dc, at, true);
  DrawAcross(dc, at, false);
}

// Prepares the device context for drawing that erases itself when repeated. Both pens are made
// before a pen is selected or snapping is suspended, so the E_OUTOFMEMORY returns leave neither to
// undo.
HRESULT CGLTool::BeginMarks(HDC dc) {
  if (active_view_) active_view_->GetClient(&client_);
  SetROP2(dc, R2_NOTXORPEN);
  drag_pen_ = CreatePen(PS_SOLID, 0, kDragColour);
  if (!drag_pen_) return E_OUTOFMEMORY;
  mark_pen_ = CreatePen(PS_SOLID, 0, kMarkColour);
  if (!mark_pen_) {
    DeleteObject(drag_pen_);
    drag_pen_ = nullptr;
    return E_OUTOFMEMORY;
  }
  saved_pen_ = SelectObject(dc, drag_pen_);
  if (state_ != kMovingOrigin) SuspendGuideSnapping();
  // The old place of the line or origin is marked in green, once. EndMarks must draw the same mark
  // again to remove it, so position_, origin_ and client_ may not change in between.
  if (state_ == kMoving) {
    SelectObject(dc, mark_pen_);
    DrawAcross(dc, POINT{position_, position_}, horizontal_);
  } else if (state_ == kMovingOrigin) {
    SelectObject(dc, mark_pen_);
    DrawCross(dc, origin_);
  }
  // The grey pen is left selected, because DrawMarks selects none itself.
  SelectObject(dc, drag_pen_);
  return S_OK;
}

void CGLTool::DrawMarks(HDC dc, IOrvMapper*, POINT, POINT current) {
  if (state_ == kMovingOrigin) {
    DrawCross(dc, current);
  } else {
    DrawAcross(dc, current, horizontal_);
  }
}

// Undoes BeginMarks by looking at state_, so it has to run before Finish or Cancel sets kIdle.
// With kIdle the green mark would not be drawn a second time and would stay on screen.
void CGLTool::EndMarks(HDC dc) {
  if (state_ != kMovingOrigin) ResumeGuideSnapping();
  if (state_ == kMoving) {
    SelectObject(dc, mark_pen_);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    DrawAcross(dc, POINT{position_, position_}, horizontal_);
  } else if (state_ == kMovingOrigin) {
    SelectObject(dc, mark_pen_);
    DrawCross(dc, origin_);
  }
  DeletePens(dc);
}

// The earlier pen goes back first, because GDI objects must not be deleted while they are selected
// into a device context.
void CGLTool::DeletePens(HDC dc) {
  SelectObject(dc, saved_pen_);
  saved_pen_ = nullptr;
  DeleteObject(drag_pen_);
  DeleteObject(mark_pen_);
  drag_pen_ = mark_pen_ = nullptr;
}

// Saves and clears the snap property of both guide layers, whichever page is shown. It must be
// paired with one ResumeGuideSnapping: a second call in between would save the zeros written here,
// and snapping would stay off.
void CGLTool::SuspendGuideSnapping() {
  saved_page_snap_ = LayerProperty(kLayerGuides, kLayerSnap);
  SetLayerProperty(kLayerGuides, kLayerSnap, 0);
  saved_master_snap_ = LayerProperty(kLayerMasterGuides, kLayerSnap);
  SetLayerProperty(kLayerMasterGuides, kLayerSnap, 0);
}

void CGLTool::ResumeGuideSnapping() {
  SetLayerProperty(kLayerGuides, kLayerSnap, saved_page_snap_);
  SetLayerProperty(kLayerMasterGuides, kLayerSnap, saved_master_snap_);
}

// Changes the point only when SnapPoint answers exactly S_OK; on a missing object, a failure or
// another success code the caller's point stays as it was.
void CGLTool::Snap(POINT* at) {
  uint32_t page = 0;
  if (!document_ || !drag_mapper_ || !active_view_ || FAILED(active_view_->GetCurrentPage(&page))) return;
  POINT snapped = *at;
  if (document_->SnapPoint(drag_mapper_, static_cast<int32_t>(page), at, &snapped, nullptr, 0) == S_OK) *at = snapped;
}

void CGLTool::StartDrag(POINT* start) { Snap(start); }

void CGLTool::EndDrag(POINT* end) { Snap(end); }

// Snapping comes first, so that the status bar and rulers show the position the line would take,
// not the raw pointer position.
void CGLTool::TrackDrag(POINT* current) {
  if (!dragging_) return;
  Snap(current);
  ShowStatusPosition(nullptr, current->x, current->y);
  ShowRulerStart(current->x, current->y);
}

// Applies the drag to the document. The visible rectangle is ordered with min and max, as the
// mapping may turn an axis round, and the edges count as outside: with left 0 and right 1000, x =
// 0 is out and x = 1 is in. A new line released outside matches no branch, so nothing is added.
HRESULT CGLTool::Finish(IOrvMapper* mapper, POINT, POINT end) {
  RECT seen{};
  mapper->TransformRects(&client_, &seen, 1, nullptr, nullptr, kMapToDocument);
  const LONG left = std::min(seen.left, seen.right), right = std::max(seen.left, seen.right);
  const LONG top = std::min(seen.top, seen.bottom), bottom = std::max(seen.top, seen.bottom);
  const bool inside = horizontal_ ? top < end.y && end.y < bottom : left < end.x && end.x < right;
  const int32_t coordinate = horizontal_ ? end.y : end.x;
  if ((state_ == kNewHorizontal || state_ == kNewVertical) && inside) {
    guide_lines_->Add(guides_handle_, horizontal_, coordinate, nullptr);
  } else if (state_ == kMoving && inside) {
    guide_lines_->Move(guides_handle_, guide_node_, horizontal_, coordinate);
  } else if (state_ == kMoving) {
    // A guide line dragged out of the view is deleted.
    guide_lines_->Remove(guides_handle_, guide_node_);
  } else if (state_ == kMovingOrigin) {
    // The property's 64-bit value carries the address of a POINT, the same form in which CanStart
    // reads the origin.
    SetLayerProperty(kLayerPageSetup, kLayerSheetOrigin, reinterpret_cast<intptr_t>(&end));
  }
  // The enumeration is closed only now, after Add, Move or Remove has used its handle and node.
  CloseGuides();
  origin_ = POINT{};
  state_ = kIdle;
  Announce(kCaptureReleased);
  return S_OK;
}

// Can be called repeatedly: the handle is cleared after EndEnum, so a later call from the
// destructor or Cancel does not end the same enumeration twice.
void CGLTool::CloseGuides() {
  if (guides_handle_ && guide_lines_) guide_lines_->EndEnum(guides_handle_);
  guides_handle_ = nullptr;
  guide_node_ = nullptr;
}

HRESULT CGLTool::Cancel() {
  // When idle, no capture was announced, so none is released. Otherwise the document is left as it
  // was, since only Finish writes to it.
  if (state_ == kIdle) return S_OK;
  CloseGuides();
  origin_ = POINT{};
  state_ = kIdle;
  Announce(kCaptureReleased);
  return S_OK;
}
