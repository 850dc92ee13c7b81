// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/text_frame_shape_tool.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kba/tool_events.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/std_shape_obj.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"

namespace {

// The frame fields of the text record.
constexpr size_t kWidthAt = 36, kHeightAt = 40, kOriginAt = 44, kBaselineEndAt = 52, kTopRightAt = 60,
                 kTopLeftAt = 68, kFlagsAt = 76, kBaselineAt = 80;
// The flag bits and the tool-panel items that show them.
constexpr uint32_t kSettingMask = 0x0000000F, kModeMask = 0x000000F0, kSecondSettingMask = 0x00000F00;
// The single-bit options fill the top four bits, clear of the three four-bit fields, so
// SetFlagBits can replace one group without touching another.
constexpr uint32_t kOption28 = 0x10000000, kFrameScalesText = 0x20000000, kOption30 = 0x40000000,
                   kFrameFollowsText = 0x80000000;
enum : uint32_t {
  kScalesItem = 69,
  kFitsItem = 70,
  kFollowsItem = 71,
  kOption30Item = 72,
  kOption28Item = 73,
  kFreeSnapItem = 75,
  kSettingItem = 76,
  kSecondSettingItem = 77,
  kModeItem = 78,
};
// Mode values keep their place inside kModeMask (16 is 0x10, 32 is 0x20), so item 78 exchanges
// them with the record unshifted.
constexpr uint32_t kModeFixed = 16, kModeFree = 32;
constexpr uint32_t kChecked = 1;
// The states item 72 shows for its bit: enabled and shown, and checked.
constexpr uint32_t kOptionClear = 12, kOptionSet = 13;
constexpr uint32_t kSideCursor = 1118, kCentreCursor = 1675;
constexpr uint32_t kShiftBits = kModifierShift | 0x10;
// A press on a handle becomes a drag once the pointer has gone further than this.
constexpr int kDragThreshold = 2;
// The reach is inclusive both ways, so a handle catches the pointer in a square of 11 by 11
// pixels, larger than its 7-pixel mark.
constexpr int kHandleReach = 5;
constexpr COLORREF kMarkColour = RGB(0, 0, 255);
// Handle mark kinds: the hollow and the filled square of 7 pixels.
constexpr int kHollowHandle = 1, kFilledHandle = 3;

POINT Midpoint(POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }
POINT Plus(POINT a, POINT b) { return POINT{a.x + b.x, a.y + b.y}; }
POINT Minus(POINT a, POINT b) { return POINT{a.x - b.x, a.y - b.y}; }
// The x and y of `a` are widened before multiplying, because a product such as 100000 × 100000
// does not fit in 32 bits.
double Dot(POINT a, POINT b) { return double(a.x) * b.x + double(a.y) * b.y; }
double Distance(POINT a, POINT b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

// The path must have at least one line with a point in it; ComputeHandlePoints tests the count
// before it asks.
POINT FirstPoint(const tagMEGAPPLINE_RT* path) { return path->lines[0].points[0]; }
POINT LastPoint(const tagMEGAPPLINE_RT* path) {
  const tagMEGAPLINE_RT& line = path->lines[path->count - 1];
  return line.points[line.count - 1];
}

// Without a mapper the point comes back unchanged.
POINT ToView(IOrvMapper* mapper, POINT point) {
  POINT pixel = point;
  if (mapper) mapper->TransformPoints(&point, &pixel, 1, nullptr, nullptr, 0);
  return pixel;
}

tagTRANSFORMMATRIX2D Offset(POINT by) {
  tagTRANSFORMMATRIX2D matrix{};
  mtMakeOffsetMatrix(&matrix, nullptr, by.x, by.y);
  return matrix;
}

// The product reads from left to right: a point goes through `first` and then through `second`.
// RemapBaseline depends on that order.
tagTRANSFORMMATRIX2D Then(const tagTRANSFORMMATRIX2D& first, const tagTRANSFORMMATRIX2D& second) {
  tagTRANSFORMMATRIX2D product{};
  mtCombineTransformMatrix2D(&product, &first, &second);
  return product;
}

// The turn about `pivot` that carries the direction pivot→from onto pivot→to.
tagTRANSFORMMATRIX2D Turn(POINT pivot, POINT from, POINT to, POINT about) {
  // The angle is measured at `pivot`, but the rotation is centred on `about`. MoveSide uses the
  // difference: it measures at the top-left corner and turns the shifted baseline about its new
  // origin.
  const double angle = mtGetAngleRad(pivot.x, pivot.y, to.x, to.y) - mtGetAngleRad(pivot.x, pivot.y, from.x, from.y);
  tagTRANSFORMMATRIX2D matrix{};
  mtMakeRotationMatrixRad(&matrix, nullptr, about.x, about.y, angle);
  return matrix;
}

// The stretch along the baseline about one of its ends that carries the other end's position on
// the baseline's line to where `to` lies on it.
tagTRANSFORMMATRIX2D Stretch(POINT fixed, POINT moving, POINT to) {
  const POINT along = Minus(moving, fixed);
  // This is the squared length, the divisor of the projection. With fixed (0,0), moving (100,0)
  // and to (150,40) the factor is 15000 / 10000 = 1.5, and the 40 across the baseline has no
  // effect. A baseline whose ends coincide gets the factor 1 instead of a division by zero.
  const double length = Dot(along, along);
  tagTRANSFORMMATRIX2D matrix{};
  mtMakeLineStretchMatrix(&matrix, nullptr, &fixed, &moving,
                          static_cast<float>(length > 0 ? Dot(Minus(to, fixed), along) / length : 1.0));
  return matrix;
}

// The path through the matrix: drawn into the view with the current pen when `drawn`, and its
// first and last view points.
void MovedPath(HDC dc, IOrvMapper* mapper, const tagMEGAPPLINE_RT* path, const tagTRANSFORMMATRIX2D& matrix,
               bool drawn, POINT* first, POINT* last) {
  tagMEGAPPLINE_RT* moved = nullptr;
  // On failure `first` and `last` are not written, so the caller has to initialise them.
  if (FAILED(mtTransformMegaline(path, &moved, &matrix)) || !moved) return;
  // The end points are worked out even for a line that is not drawn, because the side edges of the
  // frame still run to them.
  if (drawn) DrawPathInView(dc, mapper, moved);
  *first = ToView(mapper, FirstPoint(moved));
  *last = ToView(mapper, LastPoint(moved));
  mtFreeMegaline(moved);
}

void DrawEdge(HDC dc, POINT a, POINT b) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

// The record is a plain byte buffer, so its fields are copied in and out with memcpy at byte
// offsets. The offset and the field's size must lie within the record, which has to be loaded by
// then.
POINT GetPoint(const std::vector<uint8_t>& record, size_t at) {
  POINT point{};
  std::memcpy(&point, record.data() + at, sizeof point);
  return point;
}

void PutPoint(std::vector<uint8_t>& record, size_t at, POINT point) {
  std::memcpy(record.data() + at, &point, sizeof point);
}

int32_t GetInt(const std::vector<uint8_t>& record, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

void PutInt(std::vector<uint8_t>& record, size_t at, int32_t value) {
  std::memcpy(record.data() + at, &value, sizeof value);
}

// The size scaled as one side of the frame changed its length, truncated.
int32_t Scaled(int32_t size, double now, double before) {
  // The product is formed in double, so it cannot overflow 32 bits on the way. A size of 1000 on a
  // side that grew from 300 to 450 becomes 1500, and a side that had no length leaves the size as
  // it was.
  return before > 0 ? static_cast<int32_t>(size * now / before) : size;
}

// Carries the frame units in which the record keeps its baseline to document units. A caller that
// needs the old frame must take this matrix before it writes new corners.
tagTRANSFORMMATRIX2D FrameMatrix(tagTEXTPLACEMENT placement) {
  tagTRANSFORMMATRIX2D matrix{};
  textPrepareFrameMatrix(&placement, &matrix, nullptr, nullptr, nullptr);
  return matrix;
}

}  // namespace

CTextFrameShapeTool::CTextFrameShapeTool()
    : side_cursor_(KvdToolCursor(kSideCursor)),
      centre_cursor_(KvdToolCursor(kCentreCursor)),
      refused_cursor_(LoadCursorW(nullptr, IDC_NO)) {}

// Reads straight from the record's bytes, so a record must be loaded; OnUICommand tests for that
// before it calls FrameOption.
uint32_t CTextFrameShapeTool::Flags() const {
  uint32_t flags = 0;
  std::memcpy(&flags, record_.data() + kFlagsAt, sizeof flags);
  return flags;
}

// Changes only the tool's own record; each caller follows it with ApplyRecord.
void CTextFrameShapeTool::SetFlags(uint32_t flags) { std::memcpy(record_.data() + kFlagsAt, &flags, sizeof flags); }

HRESULT CTextFrameShapeTool::OnAttach(HWND mainframe) {
  const HRESULT started = CTextBaseShapeTool::OnAttach(mainframe);
  if (FAILED(started)) return started;
  // The panel gives only the starting value. From then on each kFreeSnapItem command flips the
  // member without asking the panel again.
  free_snap_ = ToolPanel().Checked(kFreeSnapItem);
  return started;
}

HRESULT CTextFrameShapeTool::RebuildLines(bool redraw) {
  // Marks are drawn in R2_NOTXORPEN, where a second drawing wipes the first. This pass must
  // therefore run while points_ still holds the old places, and the pass at the end draws the new
  // ones. The base class is told not to redraw, as the lines and the handle points disagree in
  // between.
  if (redraw) RedrawMarksInAllViews();
  const HRESULT result = CTextBaseShapeTool::RebuildLines(false);
  ComputeHandlePoints();
  if (redraw) RedrawMarksInAllViews();
  return result;
}

void CTextFrameShapeTool::ComputeHandlePoints() {
  // Without both lines the points keep their former values.
  if (!baseline_ || !top_line_ || baseline_->count < 1 || top_line_->count < 1) return;
  points_[1] = FirstPoint(baseline_);
  const double half = mpplLength(baseline_) / 2.0;
  // The middle is found by length along the path, so on a bent baseline it lies on the path and
  // not halfway between the ends. If no point can be generated, the first point stands in.
  if (!mpplGeneratePointsOnMPPL(baseline_, &half, &points_[2], nullptr, 1)) points_[2] = points_[1];
  points_[3] = LastPoint(baseline_);
  points_[5] = LastPoint(top_line_);
  // The top middle is the bottom middle moved by the left edge, not a point measured on the top
  // line. With the baseline starting at (0,0), its middle at (50,0) and the top line starting at
  // (10,40), it is (60,40).
  points_[6] = Plus(points_[2], Minus(FirstPoint(top_line_), points_[1]));
  points_[7] = FirstPoint(top_line_);
  points_[4] = Midpoint(points_[3], points_[5]);
  points_[8] = Midpoint(points_[1], points_[7]);
  points_[9] = Midpoint(points_[2], points_[6]);
}

void CTextFrameShapeTool::DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  CTextBaseShapeTool::DrawMarksInView(view, mapper, dc);
  if (record_.empty() || !mapper || !dc || !ShowsObjectPage(view)) return;
  const int mode = SetROP2(dc, R2_NOTXORPEN);
  // The ends 1, 3, 5 and 7 get no mark, although HandleAt reports them too.
  for (int handle : {2, 4, 6, 8}) DrawHandleMark(dc, ToView(mapper, points_[handle]), kHollowHandle);
  DrawHandleMark(dc, ToView(mapper, points_[9]), kFilledHandle);
  SetROP2(dc, mode);
}

HRESULT CTextFrameShapeTool::BeginMarks(HDC dc) { return pen_.Select(dc, PS_DOT, 0, kMarkColour); }

void CTextFrameShapeTool::EndMarks(HDC dc) { pen_.Restore(dc); }

int CTextFrameShapeTool::HandleAt(IOrvMapper* mapper, POINT at) const {
  if (record_.empty() || !mapper) return 0;
  POINT pixels[10]{};
  // Slot 0 holds no handle and is converted only so that handle numbers can index the array
  // directly.
  mapper->TransformPoints(points_, pixels, 10, nullptr, nullptr, 0);
  // Where several handles lie within reach, as on a small frame, the lowest number wins.
  for (int handle = 1; handle <= 9; ++handle) {
    if (std::abs(pixels[handle].x - at.x) <= kHandleReach && std::abs(pixels[handle].y - at.y) <= kHandleReach) {
      return handle;
    }
  }
  return 0;
}

HCURSOR CTextFrameShapeTool::HandleCursor(int handle) const {
  if (handle == 9) return centre_cursor_;
  // Null for an end point or for no handle means no override, and ShowDragFeedback then falls back
  // to the tool's own cursor.
  return handle == 2 || handle == 4 || handle == 6 || handle == 8 ? side_cursor_ : nullptr;
}

HRESULT CTextFrameShapeTool::OnLButtonDown(IOrvView* view, POINT at) {
  if (!ShowsObjectPage(view)) return S_FALSE;
  // The state of the last drag is cleared before the base class handles the press, so that nothing
  // HitTest or StartDrag stores is wiped afterwards.
  handle_ = 0;
  pending_ = active_ = clamped_ = false;
  return CTextBaseShapeTool::OnLButtonDown(view, at);
}

void CTextFrameShapeTool::HitTest(POINT at) {
  handle_ = HandleAt(drag_mapper_, at);
  // A press away from the handles leaves both pending_ and active_ false, so the drag that follows
  // changes nothing.
  pending_ = handle_ != 0;
  pressed_at_ = at;
}

void CTextFrameShapeTool::StartDrag(POINT* start) {
  // The press may be up to 5 pixels off the handle in each direction, so the drag is made to start
  // at the handle's exact point.
  if (handle_) *start = points_[handle_];
  last_ = *start;
}

HRESULT CTextFrameShapeTool::OnMouseMove(IOrvView* view, POINT at) {
  if (!ShowsObjectPage(view)) return S_FALSE;
  const HRESULT moved = CTextBaseShapeTool::OnMouseMove(view, at);
  IOrvMapper* mapper = nullptr;
  // The pointer's place picks the cursor only while no drag runs; during a drag ShowDragFeedback
  // does it, so that the no-entry cursor is not overwritten. The mapper obtained here is counted
  // and must be released.
  if (!dragging_ && SUCCEEDED(view->GetDefaultMapper(&mapper)) && mapper) {
    cursor_override_ = HandleCursor(HandleAt(mapper, at));
    mapper->Release();
  }
  return moved;
}

POINT CTextFrameShapeTool::Snapped(POINT point) const {
  POINT snapped = point;
  const auto along = [&](int a, int b) {
    // Any result but S_OK counts as no snap, and the point is put back in case the call wrote to
    // it.
    if (document_->SnapPointOnLine(drag_mapper_, selection_page_, &point, &snapped, nullptr, 0, &points_[a],
                                   &points_[b]) != S_OK) {
      snapped = point;
    }
  };
  const bool across = handle_ == 2 || handle_ == 6;
  // free_snap_ matters only to handles 2 and 6. The centre snaps freely in either setting, and 4
  // and 8 keep to the line between them.
  if (handle_ == 9 || (across && free_snap_)) {
    if (document_->SnapPoint(drag_mapper_, selection_page_, &point, &snapped, nullptr, 0) != S_OK) snapped = point;
  } else if (across) {
    along(2, 6);
  } else if (handle_ == 4 || handle_ == 8) {
    along(4, 8);
  }
  return snapped;
}

POINT CTextFrameShapeTool::Limited(POINT point) {
  // Each side handle stays on its own side of the opposite one.
  int opposite = 0;
  switch (handle_) {
    case 2: opposite = 6; break;
    case 6: opposite = 2; break;
    case 4: opposite = 8; break;
    case 8: opposite = 4; break;
    // The centre and the end points have no opposite side, and the flag must be cleared here or
    // Finish could refuse the drag.
    default: clamped_ = false; return point;
  }
  const POINT limit = points_[opposite];
  // Both vectors start at the opposite handle, and the product stops being positive once the
  // pointer reaches or passes it. With handle 2 at (50,0) and handle 6 at (50,100), the point
  // (50,40) gives 6000 and stands, while (50,130) gives -3000 and is held at (50,100). Zero is
  // refused as well, so the frame cannot collapse to nothing.
  clamped_ = Dot(Minus(points_[handle_], limit), Minus(point, limit)) <= 0;
  return clamped_ ? limit : point;
}

void CTextFrameShapeTool::ShowDragFeedback(POINT point) {
  const POINT start = start_;
  ShowStatusPosition(nullptr, point.x, point.y);
  ShowStatusSize(nullptr, point.x - start.x, point.y - start.y);
  ShowRulerStart(start.x, start.y);
  ShowRulerEnd(point.x, point.y);
  cursor_override_ = clamped_ ? refused_cursor_ : HandleCursor(handle_);
  SetCursor(cursor_override_ ? cursor_override_ : cursor_);
}

void CTextFrameShapeTool::TrackDrag(POINT* point) {
  if (!dragging_) return;
  // Keeps the pointer as it came, before snapping and limiting replace it, so that RepeatDragStep
  // can run the same step under the other snapping.
  last_ = *point;
  if (pending_) {
    const POINT pixel = ToView(drag_mapper_, *point);
    // The distance is taken in view pixels, so it does not depend on the zoom. A move of 2 pixels
    // is still a click and 3 in either direction starts the drag, which then stays active even if
    // the pointer returns.
    if (std::abs(pixel.x - pressed_at_.x) > kDragThreshold || std::abs(pixel.y - pressed_at_.y) > kDragThreshold) {
      pending_ = false;
      active_ = true;
    }
  }
  if (!active_) return;
  *point = Limited(Snapped(*point));
  ShowDragFeedback(*point);
}

void CTextFrameShapeTool::EndDrag(POINT* point) {
  // One more step at the release point brings clamped_ up to date, which Finish tests.
  TrackDrag(point);
  ClearRulerEnd();
}

void CTextFrameShapeTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT, POINT current) {
  if (!active_ || !baseline_ || !top_line_) return;
  POINT base_first{}, base_last{}, top_first{}, top_last{};
  tagTRANSFORMMATRIX2D base_move{}, top_move{};
  // A line that does not move keeps the identity, so MovedPath still yields its end points for the
  // side edges.
  mtMakeIdentityMatrix(&base_move);
  mtMakeIdentityMatrix(&top_move);
  switch (handle_) {
    case 9: base_move = top_move = Offset(Minus(current, points_[9])); break;
    case 2: base_move = Offset(Minus(current, points_[2])); break;
    case 6: top_move = Offset(Minus(current, points_[6])); break;
    case 4:
    case 8: base_move = top_move = StretchTo(current); break;
    default: return;
  }
  // The line that stays where it is (the top line for handle 2, the baseline for 6) is not drawn.
  MovedPath(dc, mapper, baseline_, base_move, handle_ != 6, &base_first, &base_last);
  // Passes the top line through its own matrix; for handle 6 that is the only one of the two that
  // differs from the identity.
  MovedPath(dc, mapper, top_line_, top_move, handle_ != 2, &top_first, &top_last);
  // Of the side edges, a stretch draws only the one through the pointer.
  if (handle_ != 4) DrawEdge(dc, base_first, top_first);
  if (handle_ != 8) DrawEdge(dc, base_last, top_last);
  DrawHandleMark(dc, ToView(mapper, current), kFilledHandle);
}

void CTextFrameShapeTool::RemapBaseline(const tagTRANSFORMMATRIX2D& before, const tagTRANSFORMMATRIX2D& change) {
  // This is the frame as the record describes it now, so callers must write the new corners and
  // sizes first and hand in the old matrix as `before`.
  tagTEXTPLACEMENT placement = Placement();
  tagTRANSFORMMATRIX2D back{};
  // A frame that cannot be inverted leaves the baseline untouched.
  if (!textPrepareInvFrameMatrix(&placement, &back)) return;
  // The path is described where it lies inside the record, so the transform in place writes the
  // record itself and nothing has to be copied back.
  tagMEGAPPLINE_RT baseline = mpplMegaPackRecord(record_.data() + kBaselineAt);
  const tagTRANSFORMMATRIX2D whole = Then(Then(before, change), back);
  mtTransformMegalineInplace(&baseline, &whole);
}

void CTextFrameShapeTool::MoveFrame(POINT by) {
  // Only the corners move. The baseline is kept in frame units and follows through the frame
  // matrix, so it needs no remapping.
  for (size_t at : {kOriginAt, kBaselineEndAt, kTopRightAt, kTopLeftAt}) {
    PutPoint(record_, at, Plus(GetPoint(record_, at), by));
  }
}

void CTextFrameShapeTool::MoveSide(POINT by, bool baseline) {
  // The other side stays; the frame's left side turns about it (about the top-left corner when
  // the baseline moves, about the origin when the top side does) and the baseline turns with it.
  const tagTRANSFORMMATRIX2D before = FrameMatrix(Placement());
  const POINT origin = GetPoint(record_, kOriginAt), end = GetPoint(record_, kBaselineEndAt);
  const POINT top = GetPoint(record_, kTopLeftAt);
  // Zero when the top side moves: the baseline then keeps its origin and only turns about it.
  const POINT shift = baseline ? by : POINT{};
  const POINT new_origin = Plus(origin, shift), new_top = baseline ? top : Plus(top, by);
  // A move along the left side's own direction gives an angle of zero; only a part of the move
  // across it, as free snapping allows, turns the baseline.
  const tagTRANSFORMMATRIX2D turn = baseline ? Turn(top, origin, new_origin, new_origin) : Turn(origin, top, new_top, origin);
  POINT new_end = Plus(end, shift);
  mtTransformPointInplace(&new_end, 1, &turn);
  // Height and width are scaled by ratio and not set to the corner distances, so the proportion
  // they had to the corners is kept. A height of 400 becomes 600 when the left side grows from 200
  // to 300.
  PutInt(record_, kHeightAt, Scaled(GetInt(record_, kHeightAt), Distance(new_top, new_origin), Distance(top, origin)));
  PutInt(record_, kWidthAt, Scaled(GetInt(record_, kWidthAt), Distance(new_origin, new_end), Distance(origin, end)));
  PutPoint(record_, kOriginAt, new_origin);
  PutPoint(record_, kBaselineEndAt, new_end);
  PutPoint(record_, kTopLeftAt, new_top);
  // The fourth corner closes the parallelogram: the top side repeats the baseline's vector from
  // the new top-left corner.
  PutPoint(record_, kTopRightAt, Plus(new_top, Minus(new_end, new_origin)));
  // Must come last, as it reads the new corners from the record. The change shifts first and turns
  // second, exactly as new_end was made.
  RemapBaseline(before, Then(Offset(shift), turn));
}

// Works on the document-unit baseline_ and not on the record's own, so one matrix serves both the
// marks of the drag and the final change.
tagTRANSFORMMATRIX2D CTextFrameShapeTool::StretchTo(POINT to) const {
  // The right handle moves the baseline's last point, the left handle its first.
  const POINT first = FirstPoint(baseline_), last = LastPoint(baseline_);
  return handle_ == 4 ? Stretch(first, last, to) : Stretch(last, first, to);
}

// The corners stay as they are, so the way into the document and the way back use the same frame
// and only the baseline within it changes.
void CTextFrameShapeTool::StretchBaseline(POINT to) { RemapBaseline(FrameMatrix(Placement()), StretchTo(to)); }

HRESULT CTextFrameShapeTool::Finish(IOrvMapper*, POINT, POINT end) {
  // A click that never became a drag and a release at or beyond the opposite side both leave the
  // record alone.
  if (!active_ || clamped_ || record_.empty() || !baseline_) return S_FALSE;
  switch (handle_) {
    case 9: MoveFrame(Minus(end, points_[9])); break;
    case 2: MoveSide(Minus(end, points_[2]), true); break;
    case 6: MoveSide(Minus(end, points_[6]), false); break;
    case 4:
    case 8: StretchBaseline(end); break;
    // A drag that began on an end point (1, 3, 5 or 7) ends here without effect.
    default: return S_FALSE;
  }
  ApplyRecord(false);
  return S_OK;
}

// The release of the key comes here too, through OnModifierUp, so the second firing undoes the
// first.
HRESULT CTextFrameShapeTool::OnModifierDown(uint32_t keys) {
  if (!(keys & kShiftBits)) return S_OK;
  // Shift held switches between snapping along the frame and snapping freely.
  ToolPanel().Fire(kFreeSnapItem);
  return S_FALSE;
}

void CTextFrameShapeTool::RepeatDragStep() {
  if (!dragging_) return;
  // The marks have to be wiped before current_ changes, since they can be erased only by drawing
  // them again in the same place.
  OnHideMarks();
  // Starts from the raw pointer, because current_ has already been snapped and would carry the old
  // snapping into the new step.
  current_ = last_;
  TrackDrag(&current_);
  OnShowMarks();
}

void CTextFrameShapeTool::FrameFromCorners() {
  const tagTRANSFORMMATRIX2D before = FrameMatrix(Placement());
  const POINT origin = GetPoint(record_, kOriginAt);
  // Fractions are dropped: corners (0,0) and (100,100) are 141.42 apart and give 141.
  PutInt(record_, kWidthAt, static_cast<int32_t>(Distance(origin, GetPoint(record_, kBaselineEndAt))));
  PutInt(record_, kHeightAt, static_cast<int32_t>(Distance(origin, GetPoint(record_, kTopLeftAt))));
  tagTRANSFORMMATRIX2D same{};
  mtMakeIdentityMatrix(&same);
  RemapBaseline(before, same);
}

void CTextFrameShapeTool::ScaleTextStyle(float factor) {
  IOrvStyleManager* styles = nullptr;
  if (FAILED(document_->GetStyleManager(&styles)) || !styles) return;
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record_.data());
  // The ids and the kinds are two parallel arrays of 4-byte entries, and an entry is read only if
  // it ends inside the record in both. With ids at 100, the first entry needs a record of at least
  // 104 bytes.
  for (uint32_t i = 0; i < header->count && header->ids + 4 * (i + 1) <= record_.size() &&
                       header->slots + 4 * (i + 1) <= record_.size();
       ++i) {
    uint32_t id = 0, kind = 0;
    std::memcpy(&id, record_.data() + header->ids + 4 * i, 4);
    std::memcpy(&kind, record_.data() + header->slots + 4 * i, 4);
    if (kind != kTextStyleKind || id == kNoStyle) continue;
    // The edit works on a copy, which takes over the record's use of the style.
    EditStyleData(styles, &id, [factor](IOrvStyle* style, void*) {
      void* text = nullptr;
      if (FAILED(style->QueryInterface(IID_IOrvTextStyle, &text)) || !text) return;
      static_cast<IOrvTextStyle*>(text)->ScaleFontSize(factor);
      static_cast<IOrvTextStyle*>(text)->Release();
    });
    // The edit may have put another id in place of the old one, so the record's entry is
    // rewritten. Only the first text style found is scaled.
    std::memcpy(record_.data() + header->ids + 4 * i, &id, 4);
    break;
  }
  styles->Release();
}

void CTextFrameShapeTool::EnableModeItems(uint32_t mode, bool frame_follows_text) const {
  const CommandGroup panel = ToolPanel();
  const auto enable = [&](uint32_t item, bool on) { panel.SetBits(item, kUIStateEnabled, on, true); };
  // The follows item is available in mode 0 alone. The setting item is off in the fixed mode, on
  // in the free mode, and in mode 0 on only while the frame does not follow the text. Any other
  // mode leaves both as they are.
  switch (mode) {
    case 0:
      enable(kFollowsItem, true);
      enable(kSettingItem, !frame_follows_text);
      break;
    case kModeFixed:
      enable(kFollowsItem, false);
      enable(kSettingItem, false);
      break;
    case kModeFree:
      enable(kFollowsItem, false);
      enable(kSettingItem, true);
      break;
    default: break;
  }
}

HRESULT CTextFrameShapeTool::SetFlagBits(uint32_t mask, uint32_t bits) {
  const uint32_t flags = Flags();
  // Only bits under the mask count. Flags 0x21 with mask 0xF0 and bits 0x10 become 0x11, while
  // bits 0x20 would change nothing and skip ApplyRecord.
  if ((flags & mask) == (bits & mask)) return S_FALSE;
  SetFlags((flags & ~mask) | (bits & mask));
  ApplyRecord(false);
  return S_OK;
}

HRESULT CTextFrameShapeTool::FrameOption(uint32_t command) {
  const CommandGroup panel = ToolPanel();
  const uint32_t flags = Flags();
  const auto bit_of = [&](uint32_t bit) { return panel.Checked(command) ? bit : 0u; };
  switch (command) {
    case kScalesItem:
      // AfterRefresh fires the item that already matches the flag, and this test lets that firing
      // end without applying the record again. The case below has the same guard.
      if (flags & kFrameScalesText) return S_FALSE;
      SetFlags(flags | kFrameScalesText);
      FrameFromCorners();
      ApplyRecord(false);
      return S_OK;
    case kFitsItem: {
      if (!(flags & kFrameScalesText)) return S_FALSE;
      // The text takes over the scale the frame gave it.
      const tagTEXTPLACEMENT placement = Placement();
      tagTRANSFORMMATRIX2D matrix{};
      float scale = 1;
      // The scale is read from a placement taken while the flag is still set, since clearing it
      // and resizing the frame change what the record describes.
      textPrepareFrameMatrix(&placement, &matrix, nullptr, &scale, nullptr);
      SetFlags(flags & ~kFrameScalesText);
      FrameFromCorners();
      // A record that names no text style has nothing to scale, and ApplyRecord is then told that
      // no style changed.
      const bool styled = KvdRecordStyleOfKind(record_, kTextStyleKind) != -1;
      if (styled) ScaleTextStyle(scale);
      ApplyRecord(styled);
      return S_OK;
    }
    case kFollowsItem: return SetFlagBits(kFrameFollowsText, bit_of(kFrameFollowsText));
    case kOption30Item: return SetFlagBits(kOption30, bit_of(kOption30));
    case kOption28Item: return SetFlagBits(kOption28, bit_of(kOption28));
    case kFreeSnapItem:
      free_snap_ = !free_snap_;
      // Runs the drag step again, so the marks take up the new snapping without waiting for the
      // pointer to move.
      RepeatDragStep();
      return S_OK;
    case kSettingItem: return SetFlagBits(kSettingMask, panel.Query<uint32_t>(command));
    // The panel value is moved into its field: 3 becomes 0x300.
    case kSecondSettingItem: return SetFlagBits(kSecondSettingMask, panel.Query<uint32_t>(command) << 8);
    case kModeItem: {
      const uint32_t mode = panel.Query<uint32_t>(command) & kModeMask;
      // The items are set before the flags are compared, so the panel is right even when the mode
      // turns out unchanged.
      EnableModeItems(mode, panel.Checked(kFollowsItem));
      return SetFlagBits(kModeMask, mode);
    }
    default: return S_FALSE;
  }
}

HRESULT CTextFrameShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                         uint32_t command) {
  // An option that changed nothing is not kept here but goes on to the base class like a foreign
  // command.
  if (!record_.empty() && ToolPanel().Is(manager, group) && FrameOption(command) == S_OK) return S_OK;
  return CTextBaseShapeTool::OnUICommand(context, view, manager, group, command);
}

void CTextFrameShapeTool::AfterRefresh() {
  const CommandGroup panel = ToolPanel();
  const uint32_t flags = Flags();
  // The tool manager keeps the two fit items as a radio pair.
  panel.Fire((flags & kFrameScalesText) ? kScalesItem : kFitsItem);
  panel.SetState(kOption30Item, (flags & kOption30) ? kOptionSet : kOptionClear, true);
  const bool follows = (flags & kFrameFollowsText) != 0;
  panel.SetBits(kFollowsItem, kChecked, follows, true);
  panel.SetBits(kSettingItem, kUIStateEnabled, !follows, true);
  panel.Pass(kSettingItem, flags & kSettingMask);
  panel.Pass(kSecondSettingItem, (flags & kSecondSettingMask) >> 8);
  panel.Pass(kModeItem, flags & kModeMask);
  // Goes last because the mode has the final say: in the fixed mode it switches the setting item
  // off again, even if the line above for a frame that does not follow the text switched it on.
  EnableModeItems(flags & kModeMask, follows);
}
