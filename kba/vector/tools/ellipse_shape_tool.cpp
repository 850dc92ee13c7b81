// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/ellipse_shape_tool.h"

#include <cstring>

#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/geometry/shape_outlines.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"

namespace {

// Edits an ellipse or arc whose two angles, in radians, and arc kind lie in the record, where the
// accessors read them afresh. Pressing an arc handle fixes the centre, reference angle and kind;
// tracking turns the pointer into a new angle and puts the handle back on the curve; StoreOwnDrag
// then writes the result. Panel commands change the record directly. They erase the marks first
// and finish in CommitCommand.
constexpr size_t kStartAt = 76, kEndAt = 80, kKindAt = 84;
// Tool-panel commands: the angle and arc-kind controls, the swap and the whole ellipse.
constexpr uint32_t kStartControl = 26, kEndControl = 27, kKindControl = 28, kSwapAngles = 92, kWholeEllipse = 93;
constexpr uint32_t kAnglesCaption = 2287;
constexpr uint32_t kArcCursor = 1677;
constexpr int kLargeHollow = 1, kLargeFilled = 3;
constexpr int kOpenArc = 1;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Carries the float's bit pattern, not its value: 1.0f becomes 1065353216, where a plain cast
// would turn 1.5f into 1 and lose the fraction.
intptr_t Bits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<intptr_t>(bits);
}

tagMEGAPPLINE_RT* Ellipse(const POINT c[4], float start, float end, int kind) {
  return CreateMegaPPLineAsCircle(&c[0], &c[1], &c[2], &c[3], start, end, kind);
}

// The first or the last point of the outline's first polyline.
bool EndPoint(const tagMEGAPPLINE_RT* outline, bool last, POINT* out) {
  // On failure the output is left untouched, so callers that ignore the result keep the handle's
  // former position.
  if (!outline || outline->count < 1 || outline->lines[0].count < 1) return false;
  const tagMEGAPLINE_RT& line = outline->lines[0];
  *out = line.points[last ? line.count - 1 : 0];
  return true;
}

// The rest of the ellipse that the arc leaves out, in light grey.
void DrawRest(HDC dc, IOrvMapper* mapper, const POINT corners[4], float start, float end, int32_t kind) {
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  HGDIOBJ kept = SelectObject(dc, grey);
  // Swapping the angles gives the complement: for an arc from 1 to 2 this runs from 2 on round to
  // 1.
  DrawOutlineInView(dc, mapper, Ellipse(corners, end, start, kind ? 0 : 1));
  SelectObject(dc, kept);
  DeleteObject(grey);
}

}  // namespace

CEllipseShapeTool::CEllipseShapeTool()
    : CFrameShapeTool(kRecordEllipse, 88, 5, 2376), arc_cursor_(KvdToolCursor(kArcCursor)) {}

float CEllipseShapeTool::StartAngle() const { return RecordValue<float>(record_, kStartAt); }
float CEllipseShapeTool::EndAngle() const { return RecordValue<float>(record_, kEndAt); }
int32_t CEllipseShapeTool::ArcKind() const { return RecordValue<int32_t>(record_, kKindAt); }

void CEllipseShapeTool::PlaceOwnHandles() {
  if (!IsArc()) return;
  POINT corners[4];
  RecordCorners(corners);
  // Built as an open arc whatever the stored kind, so that the first and last points of the
  // outline are the arc's two ends.
  tagMEGAPPLINE_RT* arc = Ellipse(corners, StartAngle(), EndAngle(), kOpenArc);
  EndPoint(arc, false, &arc_handles_[0]);
  EndPoint(arc, true, &arc_handles_[1]);
  DestroyMegaPPLine(arc);
}

void CEllipseShapeTool::DrawOwnMarks(HDC dc, IOrvMapper* mapper) {
  POINT corners[4];
  RecordCorners(corners);
  DrawGreyFrame(dc, mapper, corners);
  if (!IsArc()) return;
  DrawRest(dc, mapper, corners, StartAngle(), EndAngle(), ArcKind());
  for (const POINT& handle : arc_handles_) DrawHandleMark(dc, ToViewPixel(mapper, handle), kLargeHollow);
}

int CEllipseShapeTool::ArcHandleAt(IOrvMapper* mapper, POINT at) const {
  if (!IsArc()) return 0;
  // The start handle is tested first and wins where the two overlap.
  if (WithinHandleReach(ToViewPixel(mapper, arc_handles_[0]), at)) return 1;
  return WithinHandleReach(ToViewPixel(mapper, arc_handles_[1]), at) ? 2 : 0;
}

HCURSOR CEllipseShapeTool::OwnHandleCursor(IOrvMapper* mapper, POINT at) {
  return ArcHandleAt(mapper, at) ? arc_cursor_ : nullptr;
}

bool CEllipseShapeTool::PressOwnHandle(IOrvMapper* mapper, POINT at) {
  dragged_ = ArcHandleAt(mapper, at);
  if (!dragged_) return false;
  centre_ = FrameHandlePoint(working_, 9);
  reference_angle_ = mrGetAngleRad(centre_, FrameHandlePoint(working_, 4));
  pressed_kind_ = ArcKind();
  // Starts from the stored angle, so a release without any movement writes back the same value.
  new_angle_ = dragged_ == 1 ? StartAngle() : EndAngle();
  moving_arc_ = arc_handles_[dragged_ - 1];
  return true;
}

void CEllipseShapeTool::TrackOwnDrag(POINT* point) {
  POINT snapped = *point;
  SnapConstrainedPoint(centre_, *point, &snapped, snap_, document_, drag_mapper_, selection_page_);
  const float towards = mrGetAngleRad(centre_, snapped);
  // A mirrored frame counts its angles the other way round.
  float angle = DetectSide(working_[0], working_[2], working_[1]) >= 0 ? reference_angle_ - towards
                                                                        : towards - reference_angle_;
  // Brings the difference into one turn: -0.5 becomes about 5.783. A tiny negative such as -1e-9
  // rounds to 6.2831855f, just above the double in the next test, which takes it back to 0.
  if (angle < 0) angle += 6.2831855f;
  if (angle > 6.283185307179586) angle -= 6.2831855f;
  new_angle_ = angle;
  tagMEGAPPLINE_RT* arc = Ellipse(working_, DraggedStart(), DraggedEnd(), kOpenArc);
  // The handle follows the end of the rebuilt arc, not the pointer, which may be well inside or
  // outside the ellipse; the caller gets this point back.
  EndPoint(arc, dragged_ == 2, &moving_arc_);
  DestroyMegaPPLine(arc);
  *point = moving_arc_;
  ShowStatusPosition(nullptr, moving_arc_.x, moving_arc_.y);
  ShowStatusAngle(nullptr, static_cast<float>(new_angle_ * kDegreesPerRadian));
  ShowRulerStart(moving_arc_.x, moving_arc_.y);
}

tagMEGAPPLINE_RT* CEllipseShapeTool::DragOutline(const POINT c[4]) {
  // During a handle drag the record still holds the old angles, so the outline comes from the
  // dragged ones and the kind noted at the press.
  if (drag_ == Drag::kOwn) return Ellipse(c, DraggedStart(), DraggedEnd(), pressed_kind_);
  return Ellipse(c, StartAngle(), EndAngle(), ArcKind());
}

void CEllipseShapeTool::DrawOwnDragHandle(HDC dc, IOrvMapper* mapper) {
  DrawHandleMark(dc, ToViewPixel(mapper, moving_arc_), kLargeFilled);
}

void CEllipseShapeTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) {
  CFrameShapeTool::DrawMarks(dc, mapper, start, current);
  // A resized or turned arc shows the rest of its ellipse as well.
  if (active_ && drag_ != Drag::kOwn && IsArc()) DrawRest(dc, mapper, working_, StartAngle(), EndAngle(), ArcKind());
}

bool CEllipseShapeTool::StoreOwnDrag() {
  PutRecordValue(record_, kKindAt, pressed_kind_);
  // Only the dragged end is written; the other angle stays as stored.
  PutRecordValue(record_, dragged_ == 1 ? kStartAt : kEndAt, new_angle_);
  return true;
}

void CEllipseShapeTool::AfterDragCommit() {
  if (drag_ != Drag::kOwn) return;
  PassAngles();
  ToolPanel().Pass(kKindControl, ArcKind());
}

void CEllipseShapeTool::PassAngles() const {
  const CommandGroup panel = ToolPanel();
  panel.Pass(kStartControl, Bits(StartAngle()));
  panel.Pass(kEndControl, Bits(EndAngle()));
}

HRESULT CEllipseShapeTool::CommitCommand() {
  // The handles are worked out from the record, so this has to follow the change of its values.
  PlaceHandles();
  CommitRecord(kAnglesCaption);
  return S_OK;
}

HRESULT CEllipseShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                       uint32_t command) {
  const CommandGroup panel = ToolPanel();
  if (!record_.empty() && panel.Is(manager, group)) {
    switch (command) {
      case kStartControl:
      case kEndControl:
        // The marks are drawn from the record's angles and have to go before these change.
        EraseMarks();
        PutRecordValue(record_, command == kStartControl ? kStartAt : kEndAt, panel.Query<float>(command));
        return CommitCommand();
      case kKindControl:
        EraseMarks();
        PutRecordValue(record_, kKindAt, panel.Query<int32_t>(command));
        return CommitCommand();
      case kSwapAngles: {
        EraseMarks();
        // Both angles are read before either is written. With 1 and 2, writing the start first and
        // reading it afterwards would leave 2 in both.
        const float start = StartAngle(), end = EndAngle();
        PutRecordValue(record_, kStartAt, end);
        PutRecordValue(record_, kEndAt, start);
        PassAngles();
        return CommitCommand();
      }
      case kWholeEllipse:
        EraseMarks();
        PutRecordValue(record_, kStartAt, 0.0f);
        PutRecordValue(record_, kEndAt, 0.0f);
        PassAngles();
        return CommitCommand();
      default: break;
    }
  }
  return CFrameShapeTool::OnUICommand(context, view, manager, group, command);
}
