// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/std_shape_create_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kba/tool_events.h"
#include "kba/vector/calendar/calendar_layout.h"
#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/geometry/shape_outlines.h"
#include "kba/vector/geometry/star_outlines.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"

namespace {

// Commands of the document command group.
enum : uint32_t {
  kCornerModeCommand = 16,
  kCentreModeCommand = 17,
  kCornerTypeCommand = 18,
  kCornerRadiusCommand = 22,
  kCornerCountCommand = 24,
  kSharpnessCommand = 25,
  kStartAngleCommand = 26,
  kEndAngleCommand = 27,
  kArcTypeCommand = 28,
  kPolygonCornerModeCommand = 29,
  kPolygonCentreModeCommand = 30,
  kRotatedModeCommand = 31,
  kAngleConstraintCommand = 32,
};

constexpr uint32_t kShiftBits = 0x1 | 0x10;
constexpr uint32_t kCtrlBits = 0x2 | 0x20;
constexpr COLORREF kFigureColour = 0xFF0000;
constexpr COLORREF kArcRestColour = 0xC4C4C4;
constexpr COLORREF kRadiusLineColour = 0xC0C0C0;
// Measured in pixels, so what counts as a click depends on the zoom and not on the document size.
constexpr int kSmallestFramePixels = 4;
constexpr int32_t kFewestCorners = 2;
constexpr int32_t kMostCorners = 100;
constexpr double kPi = 3.14159265358979323846;

// The edge templates of the polygon kinds: x, y pairs and the point kinds, 100 ending them.
struct EdgeTemplate {
  std::vector<tagFPOINT> points;
  std::vector<int32_t> kinds;
};
// The index is the kind less 5, for kinds 5 to 10 only; BeginMarks asks for a template only after
// IsPolygon has held. The entries are shared and constant, so BuildTemplate copies them before the
// sharpness alters any point.
const EdgeTemplate& TemplateOf(int32_t kind) {
  static const EdgeTemplate templates[] = {
      {{{0, 1}, {1, 1}}, {1, 100}},
      {{{0, 1}, {0.5f, 0.5f}, {1, 1}}, {1, 1, 100}},
      {{{0, 0.33f}, {0.1f, 1}, {0.4f, 1}, {0.5f, 0.66f}, {0.6f, 1}, {0.9f, 1}, {1, 0.33f}}, {2, 3, 4, 2, 3, 4, 100}},
      {{{0, 0.25f}, {0.1f, 0.75f}, {0.4f, 0.75f}, {0.5f, 1}, {0.6f, 0.75f}, {0.9f, 0.75f}, {1, 0.25f}},
       {2, 3, 4, 2, 3, 4, 100}},
      {{{0, 1}, {0.25f, 0.5f}, {0.75f, 0.5f}, {1, 1}}, {2, 3, 4, 100}},
      {{{0, 0.2f}, {0.2f, 0.3f}, {0.1f, 0.8f}, {0, 1}, {0.7f, 0.8f}, {0.6f, 0.3f}, {1, 0.2f}}, {2, 3, 4, 2, 3, 4, 100}},
  };
  return templates[kind - kShapeFirstPolygon];
}

// What a shape index of the start data chooses.
struct ShapeChoice {
  int32_t kind;
  int32_t proportional;  // -1: left as it is
  uint32_t cursor;
};
// Indices 0 to 4 come from the table and 5 to 9 map to the kind one higher, so index 7 gives kind
// 8. Index 10 is the calendar. For other values it returns false and leaves the choice untouched.
bool ChoiceOf(int32_t index, ShapeChoice* choice) {
  if (index >= 5 && index <= 9) {
    *choice = {index + 1, -1, 1688};
    return true;
  }
  static const ShapeChoice choices[] = {{1, 0, 1626}, {2, 1, 1626}, {3, 0, 1133}, {4, 1, 1133}, {5, -1, 1446}};
  if (index >= 0 && index <= 4) {
    *choice = choices[index];
    return true;
  }
  if (index == 10) {
    *choice = {kShapeCalendar, 0, 1688};
    return true;
  }
  return false;
}

// Carries a 32-bit value through an integer parameter without converting it: 1.0f becomes
// 0x3F800000, where a plain cast would give 1 and lose any fraction. T must be at least four bytes
// wide, as that many are copied.
template <typename T>
intptr_t Bits(T value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<intptr_t>(bits);
}

double Length(POINT a, POINT b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

// The extents made equal in size, each keeping its sign: the shorter is raised to the longer.
void MakeSquare(LONG* dx, LONG* dy) {
  // Extents of 30 and -50 become 50 and -50, so the frame stays on the side to which the pointer
  // was dragged.
  const LONG longer = std::max(std::abs(*dx), std::abs(*dy));
  *dx = *dx < 0 ? -longer : longer;
  *dy = *dy < 0 ? -longer : longer;
}

// Gives an ordered box whatever way the frame was dragged or turned. It needs at least one point,
// since the first one seeds the box.
RECT BoundsOf(const POINT* points, int count) {
  RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return box;
}

tagORVDATEFONT_RT CalendarText(int32_t text_colour, int32_t background) {
  tagORVDATEFONT_RT part{};
  part.text_color = text_colour;
  part.background_color = background;
  const char16_t face[] = u"Arial";
  // The copied range includes the terminating zero of the literal.
  std::copy(std::begin(face), std::end(face), part.face);
  part.charset = 238;
  part.relative_size = 1.0f;
  return part;
}

}  // namespace

int32_t NextCalendarMonth() {
  static int32_t month = 0;
  // The remainder is taken before the addition, so 0 gives 1, 11 gives 12 and 12 gives 1 again.
  month = month % 12 + 1;
  return month;
}

// Frees pens left over when EndMarks hasn't run; EndMarks sets them to null, so none is deleted
// twice.
CStdShapeCreateTool::~CStdShapeCreateTool() {
  if (solid_pen_) DeleteObject(solid_pen_);
  if (dotted_pen_) DeleteObject(dotted_pen_);
}

CommandGroup CStdShapeCreateTool::Commands() const { return CommandGroup(ui_manager_, GUID_UIDocument); }

// Sets the shape, cursor and drawing mode from the start data and from the commands that are
// checked at that moment. An unknown index keeps the present shape but still reads the mode.
void CStdShapeCreateTool::OnUserInitData(void* record) {
  if (!record) return;
  int32_t index = -1;
  // The index lies 24 bytes into the record and is copied out, which asks nothing of the record's
  // alignment.
  std::memcpy(&index, static_cast<const uint8_t*>(record) + 24, sizeof index);
  ShapeChoice choice{};
  if (ChoiceOf(index, &choice)) {
    kind_ = choice.kind;
    if (choice.proportional >= 0) proportional_ = choice.proportional;
    cursor_ = LibraryCursor(choice.cursor);
  }
  const CommandGroup commands = Commands();
  if (IsPolygon()) {
    // Later tests win: rotated beats centre, and centre beats corner. With none checked the mode
    // stays as it was.
    if (commands.Checked(kPolygonCornerModeCommand)) mode_ = Mode::kFromCorner;
    if (commands.Checked(kPolygonCentreModeCommand)) mode_ = Mode::kFromCentre;
    if (commands.Checked(kRotatedModeCommand)) mode_ = Mode::kRotated;
    angle_constraint_ = commands.Checked(kAngleConstraintCommand) ? 1 : 0;
  } else {
    mode_ = Mode::kFromCorner;
    // If both commands are checked, the corner mode holds.
    if (commands.Checked(kCentreModeCommand) && !commands.Checked(kCornerModeCommand)) mode_ = Mode::kFromCentre;
  }
}

void CStdShapeCreateTool::BuildTemplate() {
  const EdgeTemplate& edge = TemplateOf(kind_);
  template_points_ = edge.points;
  template_kinds_ = edge.kinds;
}

// The result only borrows the vectors' storage: it must not be freed, and it is valid only until
// they are resized, assigned or cleared.
tagFMEGAPLINE_RT CStdShapeCreateTool::Profile() {
  return {template_points_.data(), template_kinds_.data(), static_cast<int32_t>(template_points_.size()), 0};
}

void CStdShapeCreateTool::SetSharpness(float sharpness) {
  if (template_points_.empty()) return;
  tagFMEGAPLINE_RT profile = Profile();
  // The local profile is thrown away, but its pointers lead into the tool's arrays, which is how
  // the change outlives this call.
  SetStarSharpness(&profile, sharpness);
}

float CStdShapeCreateTool::Sharpness() {
  // Without a template, as for rectangles and ellipses, there is nothing to measure, so a middle
  // value is given.
  if (template_points_.empty()) return 0.5f;
  const tagFMEGAPLINE_RT profile = Profile();
  return GetStarSharpness(&profile);
}

void CStdShapeCreateTool::ReadSharpness(const CommandGroup& commands) {
  // The current sharpness is the fallback of the query, and with no command group found the
  // template keeps its shape.
  if (commands.Found()) SetSharpness(commands.Query<float>(kSharpnessCommand, Sharpness()));
}

// Prepares the device context and the pens, then takes the starting values of the current kind
// from the command group, with the tool's own values as fallbacks.
HRESULT CStdShapeCreateTool::BeginMarks(HDC dc) {
  // With this raster operation, drawing the same figure twice restores the pixels beneath it. The
  // pen's colour shows exactly over white and differs over other backgrounds.
  SetROP2(dc, R2_NOTXORPEN);
  solid_pen_ = CreatePen(PS_SOLID, 0, kFigureColour);
  dotted_pen_ = CreatePen(PS_DOT, 0, kArcRestColour);
  if (!solid_pen_ || !dotted_pen_) return E_OUTOFMEMORY;
  saved_pen_ = static_cast<HPEN>(SelectObject(dc, solid_pen_));
  // Keeps closed figures unfilled, so only their outlines change the screen.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  const CommandGroup commands = Commands();
  if (IsEllipse()) {
    start_angle_ = commands.Query<float>(kStartAngleCommand, start_angle_);
    end_angle_ = commands.Query<float>(kEndAngleCommand, end_angle_);
    arc_type_ = commands.Query<int32_t>(kArcTypeCommand, arc_type_);
  } else if (IsPolygon()) {
    corner_count_ = commands.Query<int32_t>(kCornerCountCommand, corner_count_);
    // Must precede ReadSharpness, which changes the template's points and does nothing while there
    // are none. It also starts each drawing from the unaltered template.
    BuildTemplate();
    ReadSharpness(commands);
  } else {
    corner_radius_ = commands.Query<int32_t>(kCornerRadiusCommand, corner_radius_);
    corner_type_ = commands.Query<int32_t>(kCornerTypeCommand, corner_type_);
  }
  return S_OK;
}

void CStdShapeCreateTool::EndMarks(HDC dc) {
  // The old pen goes back first, because GDI doesn't delete a pen that is still selected into a
  // device context.
  SelectObject(dc, saved_pen_);
  DeleteObject(solid_pen_);
  DeleteObject(dotted_pen_);
  solid_pen_ = dotted_pen_ = saved_pen_ = nullptr;
}

void CStdShapeCreateTool::StartDrag(POINT* start) {
  *start = Snapped(drag_mapper_, *start);
  // All four corners start at one point, so a press without movement leaves an empty frame, which
  // Finish treats as a click.
  std::fill(std::begin(corners_), std::end(corners_), *start);
  pointer_ = *start;
}

// Corners run from the fixed one along the horizontal side, to the opposite corner and back along
// the other side. Dragging left or up gives negative extents, and the corners are then mirrored,
// not reordered.
void CStdShapeCreateTool::FrameFromCorner(POINT corner, POINT pointer, bool proportional) {
  LONG dx = pointer.x - corner.x, dy = pointer.y - corner.y;
  if (proportional) MakeSquare(&dx, &dy);
  corners_[0] = corner;
  corners_[1] = {corner.x + dx, corner.y};
  corners_[2] = {corner.x + dx, corner.y + dy};
  corners_[3] = {corner.x, corner.y + dy};
}

// The pointer marks a corner, so the frame is twice its distance from the centre. Centre (100,
// 100) and pointer (130, 120) give (70, 80) to (130, 120); when proportional, the extents become
// 30 and 30 and the frame (70, 70) to (130, 130).
void CStdShapeCreateTool::FrameAround(POINT centre, POINT pointer, bool proportional) {
  LONG dx = pointer.x - centre.x, dy = pointer.y - centre.y;
  if (proportional) MakeSquare(&dx, &dy);
  corners_[0] = {centre.x - dx, centre.y - dy};
  corners_[1] = {centre.x + dx, centre.y - dy};
  corners_[2] = {centre.x + dx, centre.y + dy};
  corners_[3] = {centre.x - dx, centre.y + dy};
}

void CStdShapeCreateTool::TrackDrag(POINT* current) {
  // Kept before any snapping, so that Retracked can start again from the real pointer after the
  // mode or a constraint has changed.
  pointer_ = *current;
  if (mode_ == Mode::kRotated) {
    POINT pointer = *current;
    // In this mode the snapping gets the centre too, so the pointer can be held to an angle about
    // it; the frame, status and rulers all use the constrained point.
    SnapConstrainedPoint(start_, *current, &pointer, angle_constraint_ != 0, document_, drag_mapper_, ActivePage());
    mrCountRectFromCenterAndAngle(start_, pointer, corners_[0], corners_[1], corners_[2], corners_[3]);
    ShowStatusAngle(ui_manager_, static_cast<float>(AngleDegrees(start_, pointer)));
    ShowStatusPosition(ui_manager_, pointer.x, pointer.y);
    // The frame may be turned, so its sides are measured as lengths and not as differences of
    // coordinates.
    ShowStatusSize(ui_manager_, static_cast<int32_t>(Length(corners_[0], corners_[1])),
                   static_cast<int32_t>(Length(corners_[1], corners_[2])));
    ShowRulerStart(corners_[0].x, corners_[0].y);
    ShowRulerEnd(corners_[2].x, corners_[2].y);
    *current = pointer;
    return;
  }
  const POINT pointer = Snapped(drag_mapper_, *current);
  if (mode_ == Mode::kFromCentre) {
    FrameAround(start_, pointer, proportional_ != 0);
  } else {
    FrameFromCorner(start_, pointer, proportional_ != 0);
  }
  ShowStatusPosition(ui_manager_, corners_[2].x, corners_[2].y);
  ShowStatusSize(ui_manager_, corners_[1].x - corners_[0].x, corners_[2].y - corners_[1].y);
  ShowRulerStart(corners_[1].x, corners_[2].y);
  ShowRulerEnd(corners_[0].x, corners_[1].y);
  *current = corners_[2];
}

void CStdShapeCreateTool::EndDrag(POINT* end) {
  // Tracks the release point once more, so that corners_, from which Finish builds the object,
  // belong to it and not to the last move.
  TrackDrag(end);
  ClearRulerEnd();
}

float CStdShapeCreateTool::Rounding(double radius, double half_shorter_side) const {
  // Corner type 1 always gives 0, and an empty frame returns before the division. A radius of 50
  // against a half side of 100 gives 0.5, and one of 150 is held at 1.
  if (corner_type_ == 1 || half_shorter_side <= 0) return 0;
  return static_cast<float>(std::clamp(radius / half_shorter_side, 0.0, 1.0));
}

// Draws the preview from corners_ in pixels. It depends on the mode, angles, radius and template,
// so those should not change between drawing a figure and drawing it again to remove it. A
// calendar is previewed as a rectangle.
void CStdShapeCreateTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) {
  POINT pixels[4]{};
  mapper->TransformPoints(corners_, pixels, 4, nullptr, nullptr, 0);
  tagMEGAPPLINE_RT* outline = nullptr;
  if (IsRectangular()) {
    const POINT radius_in{corner_radius_, 0};
    POINT radius{};
    // Mapped as a length, since a radius must be scaled but not shifted by the view's origin.
    mapper->TransformPoints(&radius_in, &radius, 1, nullptr, nullptr, kMapLengths);
    const RECT box = BoundsOf(pixels, 4);
    const double half_shorter = std::min(box.right - box.left, box.bottom - box.top) / 2.0;
    outline = CreateMegaPPLineAsRectangle(&pixels[0], &pixels[1], &pixels[2], &pixels[3],
                                          static_cast<unsigned>(corner_type_), Rounding(std::abs(radius.x), half_shorter));
  } else if (IsEllipse()) {
    outline = CreateMegaPPLineAsCircle(&pixels[0], &pixels[1], &pixels[2], &pixels[3], start_angle_, end_angle_,
                                       arc_type_);
    // For an open arc the remaining part, from end angle to start angle, is drawn dotted. Equal
    // angles leave no remaining part to show.
    if (start_angle_ != end_angle_) {
      tagMEGAPPLINE_RT* rest = CreateMegaPPLineAsCircle(&pixels[0], &pixels[1], &pixels[2], &pixels[3], end_angle_,
                                                        start_angle_, arc_type_ ? 0 : 1);
      SelectObject(dc, dotted_pen_);
      MegaPPLineToHDC(dc, rest, 0, 0);
      // The solid pen must be back before the outline itself is drawn at the end of the method.
      SelectObject(dc, solid_pen_);
      DestroyMegaPPLine(rest);
    }
  } else if (IsPolygon()) {
    const tagFMEGAPLINE_RT profile = Profile();
    outline = CreateMegaPPLineAsStar(&pixels[0], &pixels[1], &pixels[2], &pixels[3], &profile,
                                     static_cast<unsigned long>(corner_count_));
    if (mode_ == Mode::kRotated) {
      POINT ends[2]{};
      const POINT points[2] = {start, current};
      mapper->TransformPoints(points, ends, 2, nullptr, nullptr, 0);
      DrawHandleMark(dc, ends[0], 1);
      HPEN line = CreatePen(PS_SOLID, 0, kRadiusLineColour);
      HGDIOBJ before = SelectObject(dc, line);
      MoveToEx(dc, ends[0].x, ends[0].y, nullptr);
      LineTo(dc, ends[1].x, ends[1].y);
      // Puts the solid pen back, both for the outline below and so that the line's pen can be
      // deleted.
      SelectObject(dc, before);
      DeleteObject(line);
      DrawHandleMark(dc, ends[1], 3);
    }
  }
  MegaPPLineToHDC(dc, outline, 0, 0);
  DestroyMegaPPLine(outline);
}

// Acts only during a drag. The new value is passed to the command group and fired, not stored
// here; the tool's own field is updated in OnUICommand, which queries the value again.
HRESULT CStdShapeCreateTool::OnMouseWheel(IOrvView*, POINT, int32_t delta) {
  if (!dragging_) return S_FALSE;
  const CommandGroup commands = Commands();
  if (IsRectangular()) {
    // Multiplying before dividing keeps partial wheel steps: 120 adds 1000, 60 adds 500. The
    // radius doesn't fall below 0.
    const int32_t radius = std::max(0, commands.Query<int32_t>(kCornerRadiusCommand, corner_radius_) + delta * 1000 / 120);
    commands.Pass(kCornerRadiusCommand, radius);
    commands.Fire(kCornerRadiusCommand);
    return S_OK;
  }
  if (IsPolygon()) {
    // Only the direction counts here, so a large delta still moves the count by one: 5 goes to 6,
    // and 100 stays at 100.
    const int32_t step = delta > 0 ? 1 : delta < 0 ? -1 : 0;
    const int32_t count =
        std::clamp(commands.Query<int32_t>(kCornerCountCommand, corner_count_) + step, kFewestCorners, kMostCorners);
    commands.Pass(kCornerCountCommand, count);
    commands.Fire(kCornerCountCommand);
    return S_OK;
  }
  return S_FALSE;
}

// Runs on both press and release, so every change is a toggle: the press switches and the release
// switches back.
HRESULT CStdShapeCreateTool::OnModifier(uint32_t bits) {
  const CommandGroup commands = Commands();
  const bool shift = (bits & kShiftBits) != 0;
  if (shift) {
    if (!IsPolygon()) {
      // For shapes other than polygons, Shift swaps corner and centre modes. The mode itself
      // changes only when OnUICommand receives the command.
      commands.Fire(mode_ == Mode::kFromCorner ? kCentreModeCommand : kCornerModeCommand);
      return S_FALSE;
    }
    if (mode_ == Mode::kFromCorner) {
      commands.Fire(kRotatedModeCommand);
      return S_FALSE;
    }
    if (mode_ == Mode::kRotated) {
      commands.Fire(kPolygonCornerModeCommand);
      return S_FALSE;
    }
  }
  // Reached with Shift only for a polygon in centre mode, which Shift leaves alone. Ctrl toggles
  // the angle constraint in rotated mode and equal proportions in the others.
  if (bits & kCtrlBits) {
    if (mode_ == Mode::kRotated) {
      commands.Fire(kAngleConstraintCommand);
    } else {
      Retracked([this] { proportional_ = !proportional_; });
    }
    return S_FALSE;
  }
  return shift ? S_FALSE : S_OK;
}

// The marks are hidden before the change because DrawMarks draws from the very fields that the
// change alters.
template <typename Change>
void CStdShapeCreateTool::Retracked(Change change) {
  OnHideMarks();
  change();
  if (dragging_) {
    // Restores the raw pointer, as TrackDrag had replaced current_ by a snapped point or a frame
    // corner that belongs to the old mode.
    current_ = pointer_;
    TrackDrag(&current_);
  }
  OnShowMarks();
}

void CStdShapeCreateTool::SetMode(Mode mode) {
  Retracked([this, mode] { mode_ = mode; });
}

HRESULT CStdShapeCreateTool::OnUICommand(void*, IOrvView*, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  const CommandGroup commands = Commands();
  // Lets through only commands of this tool's own manager and of the document group.
  if (!manager || manager != ui_manager_ || !commands.Found() || group != commands.Index()) return S_FALSE;
  switch (command) {
    case kCornerModeCommand:
    case kPolygonCornerModeCommand: SetMode(Mode::kFromCorner); return S_OK;
    case kCentreModeCommand:
    case kPolygonCentreModeCommand: SetMode(Mode::kFromCentre); return S_OK;
    case kRotatedModeCommand: SetMode(Mode::kRotated); return S_OK;
    case kAngleConstraintCommand:
      if (!IsPolygon() || mode_ != Mode::kRotated) return S_FALSE;
      Retracked([this] { angle_constraint_ = !angle_constraint_; });
      return S_OK;
    case kCornerRadiusCommand:
      // The calendar is left out although it counts as rectangular, because its record holds no
      // corner radius.
      if (kind_ != kShapeRectangle && kind_ != kShapeSquare) return S_FALSE;
      Retracked([&] { corner_radius_ = commands.Query<int32_t>(kCornerRadiusCommand, corner_radius_); });
      // The value is taken in either case, but the command is reported as handled only while a
      // drag is running.
      return dragging_ ? S_OK : S_FALSE;
    case kCornerCountCommand:
      if (!IsPolygon()) return S_FALSE;
      Retracked([&] { corner_count_ = commands.Query<int32_t>(kCornerCountCommand, corner_count_); });
      return dragging_ ? S_OK : S_FALSE;
    case kSharpnessCommand:
      if (IsPolygon()) ReadSharpness(commands);
      return S_FALSE;
    case kStartAngleCommand:
      if (IsEllipse()) start_angle_ = commands.Query<float>(kStartAngleCommand, start_angle_);
      return S_FALSE;
    case kEndAngleCommand:
      if (IsEllipse()) end_angle_ = commands.Query<float>(kEndAngleCommand, end_angle_);
      return S_FALSE;
    case kArcTypeCommand:
      if (IsEllipse()) arc_type_ = commands.Query<int32_t>(kArcTypeCommand, arc_type_);
      return S_FALSE;
    default: return S_FALSE;
  }
}

// Each branch passes the current values first, then sets a field to 0 and reads it back; any
// answer but 1 ends without a frame. The shape's settings are taken over together with the size.
bool CStdShapeCreateTool::AskSize() {
  const CommandGroup dialog = CommandGroup::DialogData();
  const bool rotated = mode_ == Mode::kRotated;
  const float sharpness = Sharpness();
  int32_t width = 0, height = 0;
  if (IsRectangular()) {
    dialog.Pass(3, proportional_);
    dialog.Pass(4, corner_type_);
    dialog.Pass(0, 0);
    if (dialog.Query<int32_t>(0, 0) != 1) return false;
    width = dialog.Query<int32_t>(1);
    height = dialog.Query<int32_t>(2);
    proportional_ = dialog.Query<int32_t>(3, proportional_);
    corner_type_ = dialog.Query<int32_t>(4, corner_type_);
  } else if (IsEllipse()) {
    // The dialog works in degrees and the tool in radians: a start angle of pi / 2 is passed as 90
    // and converted back after the answer.
    dialog.Pass(8, Bits(static_cast<float>(start_angle_ * 180 / kPi)));
    dialog.Pass(9, Bits(static_cast<float>(end_angle_ * 180 / kPi)));
    dialog.Pass(10, arc_type_);
    dialog.Pass(5, 0);
    if (dialog.Query<int32_t>(5, 0) != 1) return false;
    width = dialog.Query<int32_t>(6);
    height = dialog.Query<int32_t>(7);
    start_angle_ = static_cast<float>(dialog.Query<float>(8) * kPi / 180);
    end_angle_ = static_cast<float>(dialog.Query<float>(9) * kPi / 180);
    arc_type_ = dialog.Query<int32_t>(10, arc_type_);
  } else if (rotated) {
    dialog.Pass(19, corner_count_);
    dialog.Pass(20, Bits(sharpness));
    dialog.Pass(16, 0);
    if (dialog.Query<int32_t>(16, 0) != 1) return false;
    const float degrees = dialog.Query<float>(17);
    const int32_t radius = dialog.Query<int32_t>(18);
    corner_count_ = dialog.Query<int32_t>(19, corner_count_);
    SetSharpness(dialog.Query<float>(20, sharpness));
    if (radius == 0) return false;
    // The sign is turned so that positive degrees lead towards smaller y: 90 degrees with radius
    // 1000 puts the pointer at start_.y - 1000.
    const double angle = -degrees * kPi / 180;
    const POINT pointer{start_.x + static_cast<LONG>(std::lround(radius * std::cos(angle))),
                        start_.y + static_cast<LONG>(std::lround(radius * std::sin(angle)))};
    mrCountRectFromCenterAndAngle(start_, pointer, corners_[0], corners_[1], corners_[2], corners_[3]);
    return true;
  } else {
    dialog.Pass(14, corner_count_);
    dialog.Pass(15, Bits(sharpness));
    dialog.Pass(11, 0);
    if (dialog.Query<int32_t>(11, 0) != 1) return false;
    width = dialog.Query<int32_t>(12);
    height = dialog.Query<int32_t>(13);
    corner_count_ = dialog.Query<int32_t>(14, corner_count_);
    SetSharpness(dialog.Query<float>(15, sharpness));
  }
  if (width == 0 || height == 0) return false;
  if (mode_ == Mode::kFromCorner) {
    // The given width and height are used as they are, with no squaring, whatever proportional_
    // says.
    FrameFromCorner(start_, {start_.x + width, start_.y + height}, false);
  } else {
    // FrameAround doubles the distance, so half the size is given. The halves are whole numbers: a
    // width of 101 gives a frame 100 wide.
    FrameAround(start_, {start_.x + width / 2, start_.y + height / 2}, false);
  }
  return true;
}

HRESULT CStdShapeCreateTool::Finish(IOrvMapper* mapper, POINT, POINT) {
  POINT pixels[4]{};
  mapper->TransformPoints(corners_, pixels, 4, nullptr, nullptr, 0);
  const RECT box = BoundsOf(pixels, 4);
  // One short side is enough: a drag of 300 by 3 pixels also counts as a click and asks for the
  // size.
  const bool click = box.right - box.left < kSmallestFramePixels || box.bottom - box.top < kSmallestFramePixels;
  // AskSize has by now replaced corners_ with the frame of the answered size; without one, no
  // object is made.
  if (click && !AskSize()) return S_FALSE;
  return kind_ == kShapeCalendar ? CreateCalendar() : CreateShape();
}

// Writes corners_ and the settings of the kind into a record whose fields sit at fixed offsets,
// which must agree with the code that reads them.
HRESULT CStdShapeCreateTool::CreateShape() {
  if (IsRectangular()) {
    ObjectRecord record(kRecordRectangle, 48, 4);
    PutFrame(record, corners_);
    record.Put<int32_t>(76, corner_type_);
    // Measured in document units, unlike the preview, so the stored fraction doesn't depend on the
    // zoom.
    const double half_shorter = std::min(Length(corners_[0], corners_[1]), Length(corners_[1], corners_[2])) / 2;
    record.Put<float>(80, Rounding(corner_radius_, half_shorter));
    return CreateObject(record, kUndoNewRectangle, ObjectStyles::kDrawn);
  }
  if (IsEllipse()) {
    ObjectRecord record(kRecordEllipse, 52, 4);
    PutFrame(record, corners_);
    record.Put<float>(76, start_angle_);
    record.Put<float>(80, end_angle_);
    record.Put<int32_t>(84, arc_type_);
    return CreateObject(record, kUndoNewEllipse, ObjectStyles::kDrawn);
  }
  const auto n = static_cast<uint32_t>(template_points_.size());
  // The points start at 100 and the kinds follow them. With n = 3 the points take 24 bytes, the
  // kinds start at 124 and end at 136. CStarShapeTool reads the same offsets.
  ObjectRecord record(kRecordStar, 64 + 12 * n, 4);
  PutFrame(record, corners_);
  record.Put<int32_t>(76, corner_count_);
  record.Put<uint32_t>(80, n);
  record.Put<uint64_t>(84, 100);
  record.Put<uint64_t>(92, 100 + 8 * n);
  record.PutBytes(100, template_points_.data(), 8 * n);
  record.PutBytes(100 + 8 * n, template_kinds_.data(), 4 * n);
  const uint32_t undo = kind_ == kShapeFirstPolygon ? kUndoNewPolygon : kUndoNewTemplateShape;
  const HRESULT made = CreateObject(record, undo, ObjectStyles::kDrawn);
  // Cleared only after the record has copied the arrays; BeginMarks builds the template again for
  // the next shape.
  template_points_.clear();
  template_kinds_.clear();
  return made;
}

HRESULT CStdShapeCreateTool::CreateCalendar() {
  constexpr uint32_t kCalendarFlags = 0x0A332601;
  constexpr uint32_t kTransposed = 0x800;
  ObjectRecord record(kCalendarLayoutRecord, offsetof(tagORVDATELAYOUT_RT, second_flags), 0);
  tagORVDATELAYOUT_RT layout{};
  // Width and height come from the ordered box and are not negative even for a drag to the left,
  // while the corners keep the order of the drag.
  const RECT box = BoundsOf(corners_, 4);
  layout.width = box.right - box.left;
  layout.height = box.bottom - box.top;
  for (int i = 0; i < 4; ++i) layout.corners[i] = {corners_[i].x, corners_[i].y};
  // GetKeyState is negative while the key is down, so Shift held at this moment adds the
  // transposed flag.
  layout.flags = kCalendarFlags | (GetKeyState(VK_SHIFT) < 0 ? kTransposed : 0);
  layout.first_day = 0;
  layout.grid_color = 0x808080;
  layout.grid_width = 500;
  layout.separator_color = 0x0000FF;
  layout.separator_width = 500;
  layout.title = CalendarText(0x000080, 0x800000);
  layout.day_names = CalendarText(0x0000C0, 0x008000);
  layout.day_numbers = CalendarText(0x000080, 0xE08000);
  layout.highlighted = CalendarText(0x008000, 0x800000);
  layout.year = 2004;
  // Calendars drawn one after another show successive months, all in the year set above.
  layout.month = NextCalendarMonth();
  layout.week = 1;
  // Only the part of the layout before second_flags is stored, matching the size given to the
  // record.
  record.PutBytes(kCalendarDescriptorAt, &layout, offsetof(tagORVDATELAYOUT_RT, second_flags));
  return CreateObject(record, 0, ObjectStyles::kNone);
}
