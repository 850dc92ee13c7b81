// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/freehand_create_tool.h"

#include <new>

#include "kba/tool_events.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/curve_record.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// Events to the other tools: the pointer is held by a drag (auto-scroll stands down), or free.
constexpr uint32_t kCaptureReleased = 300;
constexpr uint32_t kCaptureTaken = 301;
// The smoothing value of the vector editor's settings, in pixels, when no control gives one.
constexpr uint32_t kSmoothingItem = 38;
constexpr int32_t kDefaultSmoothing = 4;
// Two points this close in the view make no curve.
constexpr int kLeastCurvePixels = 5;
// A COLORREF holds blue in its high colour byte, so this is pure blue, not red.
constexpr COLORREF kTrackColour = 0xFF0000;

}  // namespace

// BeginMarks creates the pen once and EndMarks only deselects it, so it lives across drags and is
// freed here.
CFreeHandCreateTool::~CFreeHandCreateTool() {
  if (pen_) DeleteObject(pen_);
}

HRESULT CFreeHandCreateTool::OnAttach(HWND mainframe) {
  const HRESULT attached = CBaseCreateTool::OnAttach(mainframe);
  count_ = 0;
  try {
    // The buffer gets its full length at once: points_.size() is the room and count_ the part in
    // use, so no drag allocates while recording.
    points_.assign(kFreehandMostPoints, POINT{});
  } catch (const std::bad_alloc&) {
    // The value 1 is a success code, so a caller that tests with FAILED carries on. StartDrag and
    // TrackDrag check the buffer's size and record nothing into an empty one.
    return 1;
  }
  return attached;
}

HRESULT CFreeHandCreateTool::OnMouseMove(IOrvView* view, POINT at) {
  // While the flag is set, OnHideMarks does nothing and OnShowMarks draws only the newest segment,
  // so a long track isn't redrawn at every move.
  incremental_ = 1;
  const HRESULT result = CBaseCreateTool::OnMouseMove(view, at);
  incremental_ = 0;
  return result;
}

void CFreeHandCreateTool::DrawTrack(bool newest_only) {
  if (!drag_dc_ || !drag_mapper_ || count_ < 2) return;
  // With five points and newest_only, first is 3 and count 2, so just the last two points are
  // mapped and joined.
  const int32_t first = newest_only ? count_ - 2 : 0;
  const int32_t count = count_ - first;
  std::vector<POINT> pixels(static_cast<size_t>(count));
  drag_mapper_->TransformPoints(points_.data() + first, pixels.data(), count, nullptr, nullptr, 0);
  Polyline(drag_dc_, pixels.data(), count);
}

void CFreeHandCreateTool::OnShowMarks() { DrawTrack(incremental_ != 0); }

void CFreeHandCreateTool::OnHideMarks() {
  // Outside a mouse move the whole track is drawn again, which under R2_NOTXORPEN takes it off the
  // screen.
  if (!incremental_) DrawTrack(false);
}

HRESULT CFreeHandCreateTool::BeginMarks(HDC dc) {
  SetROP2(dc, R2_NOTXORPEN);
  if (!pen_) pen_ = CreatePen(PS_SOLID, 0, kTrackColour);
  if (!pen_) return E_OUTOFMEMORY;
  saved_pen_ = SelectObject(dc, pen_);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  return S_OK;
}

void CFreeHandCreateTool::EndMarks(HDC dc) {
  // The earlier pen goes back so that pen_ is no longer selected when the destructor deletes it.
  if (saved_pen_) SelectObject(dc, saved_pen_);
  saved_pen_ = nullptr;
}

void CFreeHandCreateTool::Announce(uint32_t code) {
  if (host_) KvdToolSendEvent(host_, this, code, nullptr);
}

void CFreeHandCreateTool::StartDrag(POINT* start) {
  Announce(kCaptureTaken);
  // Remembers that the taken event went out. Finish and Cancel send the released event only if
  // this is set and then clear it, so the two events stay paired.
  capture_announced_ = 1;
  CBaseCreateTool::StartDrag(start);
  count_ = 0;
  if (!points_.empty()) points_[count_++] = *start;
}

void CFreeHandCreateTool::TrackDrag(POINT* current) {
  if (!dragging_) return;
  // Once the buffer is full, further points are dropped, but the status and ruler displays still
  // follow the pointer.
  const bool room = count_ < static_cast<int32_t>(points_.size());
  // Only a repeat of the last point is skipped; a track may cross or return to earlier points.
  // Testing for a count of 0 first keeps the index from becoming -1.
  if (room && (count_ == 0 || current->x != points_[count_ - 1].x || current->y != points_[count_ - 1].y)) {
    points_[count_++] = *current;
  }
  ShowStatusPosition(ui_manager_, current->x, current->y);
  ClearStatusSize(ui_manager_);
  ShowRulerStart(current->x, current->y);
  ClearRulerEnd();
}

HRESULT CFreeHandCreateTool::Cancel() {
  count_ = 0;
  if (capture_announced_) Announce(kCaptureReleased);
  capture_announced_ = 0;
  return S_OK;
}

HRESULT CFreeHandCreateTool::Finish(IOrvMapper* mapper, POINT, POINT) {
  if (capture_announced_) Announce(kCaptureReleased);
  capture_announced_ = 0;
  const int32_t count = count_;
  // Only the count is reset. The points stay in the buffer and are read below through the local
  // count.
  count_ = 0;
  if (count <= 2) return S_OK;
  const int32_t smoothing = CommandGroup::DialogData().Query<int32_t>(kSmoothingItem, kDefaultSmoothing);
  std::vector<POINT> pixels(static_cast<size_t>(count));
  // The smoothing value is in pixels, so the track is smoothed in view pixels; CreateCurve maps
  // the result back.
  mapper->TransformPoints(points_.data(), pixels.data(), count, nullptr, nullptr, 0);
  tagMEGAPLINE_RT smoothed{};
  SmoothIt(pixels.data(), count, smoothing, smoothed);
  HRESULT result = S_OK;
  // A result of exactly two points within 5 pixels of each other makes no object, and the method
  // still returns S_OK.
  const bool dot = smoothed.count == 2 && IsOnPoint(smoothed.points[0], smoothed.points[1], kLeastCurvePixels);
  if (smoothed.count > 1 && !dot) result = CreateCurve(mapper, smoothed);
  Delete(smoothed);
  return result;
}

// One curve object of the smoothed track mapped back to document units.
HRESULT CFreeHandCreateTool::CreateCurve(IOrvMapper* mapper, const tagMEGAPLINE_RT& smoothed) {
  std::vector<POINT> points(static_cast<size_t>(smoothed.count));
  mapper->TransformPoints(smoothed.points, points.data(), smoothed.count, nullptr, nullptr, kMapToDocument);
  // The line borrows the local points and the kinds array of smoothed, so Finish may free smoothed
  // only after this method has returned.
  tagMEGAPLINE_RT line{points.data(), smoothed.kinds, smoothed.count, smoothed.flags};
  const tagMEGAPPLINE_RT outline{&line, 1};
  ObjectRecord record = CurveRecord(outline, 4);
  return CreateObject(record, kUndoNewFreehandLine, ObjectStyles::kDrawn);
}
