// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/rect_shape_tool.h"

#include <algorithm>
#include <cmath>

#include "kba/vector/geometry/shape_outlines.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/ui/cursor.h"

namespace {

// Edits a rectangle's corners on top of the frame tool's resizing and rotating. The corner style
// and the ratio live in the record; during a drag working_ratio_ and moving_corner_ stand in for
// the ratio and the dragged handle, and the record takes the ratio only when the drag is stored.
// PressOwnHandle has to run first, because the tracking, outline and storing methods read what it
// sets. Panel commands bypass the drag and write the record through ApplyCorners.
constexpr size_t kStyleAt = 76, kRatioAt = 80;
constexpr uint32_t kStyleMask = 0xF, kSquareCorners = 1;
// Tool-panel commands: the corner-style buttons (the style read from the first) and the radius.
constexpr uint32_t kFirstStyleButton = 18, kLastStyleButton = 21, kRadiusControl = 22;
constexpr uint32_t kCornersCaption = 2288;
constexpr uint32_t kCornerCursor = 1679;
constexpr int kSmallHollow = 2, kSmallFilled = 4;

// Half the shortest side of the frame: each side's length truncated, then halved.
int32_t HalfShortestSide(const POINT corners[4]) {
  int32_t shortest = INT32_MAX;
  for (int i = 0; i < 4; ++i) {
    const POINT a = corners[i], b = corners[(i + 1) % 4];
    // Measuring the distance between neighbouring corners, not coordinate differences, also suits
    // a rotated frame. Sides of 100 and 41 give 41 / 2 = 20.
    const auto length = static_cast<int32_t>(std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y)));
    shortest = std::min(shortest, length / 2);
  }
  return shortest;
}

// The radius over the half side, within 0 to 1; a frame too small for any half side has ratio 1
// for a radius and 0 without one.
float RatioOf(int32_t radius, int32_t half_side) {
  // Radius 30 over half side 20 gives 1.5, which is held to 1, so the radius reads back as 20.
  const float ratio = half_side > 0 ? static_cast<float>(radius) / static_cast<float>(half_side) : (radius > 0 ? 1.0f : 0.0f);
  return std::clamp(ratio, 0.0f, 1.0f);
}

}  // namespace

CRectShapeTool::CRectShapeTool()
    : CFrameShapeTool(kRecordRectangle, 84, 2, 2377), corner_cursor_(KvdToolCursor(kCornerCursor)) {}

uint32_t CRectShapeTool::CornerStyle() const { return RecordValue<uint32_t>(record_, kStyleAt) & kStyleMask; }

float CRectShapeTool::Ratio() const { return RecordValue<float>(record_, kRatioAt); }

// Measures the frame stored in the record, not working_, so the result does not follow a resize
// still in progress. The product is truncated: half side 20 at ratio 0.33 gives 6.
int32_t CRectShapeTool::Radius(float ratio) const {
  POINT corners[4];
  RecordCorners(corners);
  return static_cast<int32_t>(HalfShortestSide(corners) * ratio);
}

void CRectShapeTool::PlaceOwnHandles() {
  const uint32_t style = CornerStyle();
  // With square corners the array keeps its old positions; DrawOwnMarks and CornerHandleAt test
  // the style before they read it.
  if (style < 2 || style > 4) return;
  POINT c[4];
  RecordCorners(c);
  tagMEGAPPLINE_RT* outline = CreateMegaPPLineAsRectangle(&c[0], &c[1], &c[2], &c[3], style, Ratio());
  if (!outline || outline->count < 1) {
    DestroyMegaPPLine(outline);
    return;
  }
  const tagMEGAPLINE_RT& line = outline->lines[0];
  static constexpr int kRounded[8] = {0, 1, 4, 5, 8, 9, 12, 13};
  static constexpr int kChamfered[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // Fallback when the point count is not the expected one: handles 1 and 2, 3 and 4, 5 and 6, 7
  // and 0 then coincide on the outline's first four points.
  static constexpr int kOther[8] = {0, 1, 1, 2, 2, 3, 3, 0};
  const int* picks = kOther;
  if ((style == 2 || style == 3) && line.count == 17) picks = kRounded;
  if (style == 4 && line.count == 9) picks = kChamfered;
  // A pick beyond the outline's last point yields a zero point instead of reading past the array.
  for (int i = 0; i < 8; ++i) corner_handles_[i] = picks[i] < line.count ? line.points[picks[i]] : POINT{};
  DestroyMegaPPLine(outline);
}

void CRectShapeTool::DrawOwnMarks(HDC dc, IOrvMapper* mapper) {
  if (CornerStyle() == kSquareCorners) return;
  for (const POINT& handle : corner_handles_) DrawHandleMark(dc, ToViewPixel(mapper, handle), kSmallHollow);
}

int CRectShapeTool::CornerHandleAt(IOrvMapper* mapper, POINT at) const {
  if (CornerStyle() == kSquareCorners) return -1;
  // The reach is tested in view coordinates, after mapping. Where handles overlap, the lowest
  // index wins.
  for (int i = 0; i < 8; ++i) {
    if (WithinHandleReach(ToViewPixel(mapper, corner_handles_[i]), at)) return i;
  }
  return -1;
}

HCURSOR CRectShapeTool::OwnHandleCursor(IOrvMapper* mapper, POINT at) {
  return CornerHandleAt(mapper, at) >= 0 ? corner_cursor_ : nullptr;
}

bool CRectShapeTool::PressOwnHandle(IOrvMapper* mapper, POINT at) {
  // Ratio and radius are taken before the hit test, even if no corner is hit, because TrackDrag
  // needs the pressed radius for a resize.
  working_ratio_ = Ratio();
  pressed_radius_ = Radius(working_ratio_);
  corner_ = CornerHandleAt(mapper, at);
  if (corner_ >= 0) moving_corner_ = corner_handles_[corner_];
  return corner_ >= 0;
}

void CRectShapeTool::TrackDrag(POINT* point) {
  // The base runs first, as the ratio is then derived from working_. A pressed radius of 10 has
  // ratio 0.5 on a shortest side of 40 and 0.25 on 80.
  CFrameShapeTool::TrackDrag(point);
  // A resize keeps the corner radius of the press in document units.
  if (active_ && drag_ == Drag::kResize) working_ratio_ = RatioOf(pressed_radius_, HalfShortestSide(working_));
}

void CRectShapeTool::TrackOwnDrag(POINT* point) {
  const POINT snapped = SnappedPoint(*point);
  // Returns the handle's place and writes the matching ratio. The caller's point becomes that
  // place, so status bar and ruler show the handle, not the pointer.
  moving_corner_ = RoundedCornerHandle(working_, corner_, snapped, &working_ratio_);
  *point = moving_corner_;
  ShowStatusPosition(nullptr, point->x, point->y);
  ShowStatusValue(nullptr, Radius(working_ratio_));
  ShowRulerStart(point->x, point->y);
}

tagMEGAPPLINE_RT* CRectShapeTool::DragOutline(const POINT c[4]) {
  return CreateMegaPPLineAsRectangle(&c[0], &c[1], &c[2], &c[3], CornerStyle(), working_ratio_);
}

void CRectShapeTool::DrawOwnDragHandle(HDC dc, IOrvMapper* mapper) {
  DrawHandleMark(dc, ToViewPixel(mapper, moving_corner_), kSmallFilled);
}

void CRectShapeTool::StoreResizeOrRotation() {
  CFrameShapeTool::StoreResizeOrRotation();
  // A rotation leaves the stored ratio alone.
  if (drag_ == Drag::kResize) PutRecordValue(record_, kRatioAt, working_ratio_);
}

bool CRectShapeTool::StoreOwnDrag() {
  PutRecordValue(record_, kRatioAt, working_ratio_);
  return true;
}

// Reads the ratio back from the record, so the panel shows the radius after clamping and
// truncation.
void CRectShapeTool::AfterDragCommit() { ToolPanel().Pass(kRadiusControl, Radius(Ratio())); }

HRESULT CRectShapeTool::ApplyCorners(uint32_t style, int32_t radius) {
  // Must precede the record changes: DrawOwnMarks depends on the current style and handle
  // positions, which change below.
  EraseMarks();
  PutRecordValue(record_, kStyleAt, (RecordValue<uint32_t>(record_, kStyleAt) & ~kStyleMask) | (style & kStyleMask));
  POINT corners[4];
  RecordCorners(corners);
  PutRecordValue(record_, kRatioAt, RatioOf(radius, HalfShortestSide(corners)));
  PlaceHandles();
  CommitRecord(kCornersCaption);
  return S_OK;
}

HRESULT CRectShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                    uint32_t command) {
  const CommandGroup panel = ToolPanel();
  if (!record_.empty() && panel.Is(manager, group)) {
    if (command >= kFirstStyleButton && command <= kLastStyleButton) {
      // Asks the panel for the style whichever button fired; an unchanged style returns before
      // anything is committed.
      const auto style = panel.Query<uint32_t>(kFirstStyleButton);
      if (style == CornerStyle()) return S_OK;
      return ApplyCorners(style, panel.Query<int32_t>(kRadiusControl));
    }
    if (command == kRadiusControl && CornerStyle() != kSquareCorners) {
      return ApplyCorners(CornerStyle(), panel.Query<int32_t>(kRadiusControl));
    }
  }
  return CFrameShapeTool::OnUICommand(context, view, manager, group, command);
}
