// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/text_create_tool.h"

#include <cmath>
#include <cstring>

#include "kba/object_packers.h"
#include "kba/orv_object.h"
#include "kba/style_transport.h"
#include "kba/orv_undo.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/draw.h"

namespace {

// Commands of the document command group.
enum : uint32_t {
  kTextVariantCommand = 6,
  kAngleConstraintCommand = 32,
  kShiftCommand = 33,  // its check state: a click along a line follows the curve under it
  kReplaceCurveCommand = 34,  // its check state: the text replaces the curve it follows
  kTextCreatedCommand = 65,
};
// Commands of the dialog-data group: the text dialog and the size it gives.
enum : uint32_t {
  kTextDialog = 52,
  kTextWidth = 53,
  kTextHeight = 54,
};
constexpr uint32_t kShiftBits = 0x1 | 0x10;
constexpr uint32_t kCtrlBits = 0x2 | 0x20;
constexpr uint32_t kTextToolNumber = 6;
constexpr uint32_t kLineTextCursor = 1117;
constexpr uint32_t kFrameTextCursor = 1711;
// One of these two flags goes into the record at offset 76, just before the base line.
constexpr uint32_t kFrameTextFlag = 0x80000000;
constexpr uint32_t kLineTextFlag = 0x20000000;
constexpr uint32_t kTextRole = 6;
// The fields before it end here: two side lengths at 36 and 40, four corners (32 bytes) at 44 and
// the flags at 76, so 76 + 4 = 80.
constexpr uint32_t kBaseLineAt = 80;
// The size of a clicked frame when the dialog gives none: three inches square.
constexpr int32_t kDefaultFrameSide = 76200;
constexpr uint32_t kSendText = 6;
// A distance on screen; CurveAt turns it into document units, so the reach of a click looks the
// same at every zoom.
constexpr int kCurveHitPixels = 4;
constexpr uint32_t kCurvePathAt = 76;

// The coordinates are subtracted as doubles, so far-apart points do not overflow, and the cast
// drops the fraction: (0,0) to (3,4) gives 5, (0,0) to (1,1) gives 1.
LONG Distance(POINT a, POINT b) { return static_cast<LONG>(std::hypot(double(b.x) - a.x, double(b.y) - a.y)); }

}  // namespace

CTextCreateTool::CTextCreateTool() {
  one_shot_ = 1;
  reset_current_tool_ = 1;
  tool_number_ = kTextToolNumber;
}

HRESULT CTextCreateTool::OnAttach(HWND mainframe) {
  const HRESULT attached = CBaseCreateTool::OnAttach(mainframe);
  if (FAILED(attached)) return attached;
  const CommandGroup commands(ui_manager_, GUID_UIDocument);
  // Any answer other than 1 means frame text. This must be set before the cursor is chosen,
  // because AlongLine() reads it.
  variant_ = commands.Query<int32_t>(kTextVariantCommand, 0) == 1 ? 1 : 0;
  cursor_ = LibraryCursor(AlongLine() ? kLineTextCursor : kFrameTextCursor);
  angle_constraint_ = commands.Checked(kAngleConstraintCommand) ? 1 : 0;
  return S_OK;
}

// Key-down and key-up both come here, so each press fires its command twice, once each way. The
// constraint itself is not changed here but in OnUICommand, when the command arrives there.
HRESULT CTextCreateTool::OnModifier(uint32_t bits) {
  const CommandGroup commands(ui_manager_, GUID_UIDocument);
  if (bits & kShiftBits) commands.Fire(kShiftCommand);
  if (bits & kCtrlBits) commands.Fire(kAngleConstraintCommand);
  return S_FALSE;
}

HRESULT CTextCreateTool::OnUICommand(void*, IOrvView*, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  const CommandGroup commands(ui_manager_, GUID_UIDocument);
  // Command numbers mean something only within their group, so the manager and the group index are
  // checked before the number is.
  if (!manager || manager != ui_manager_ || !commands.Found() || group != commands.Index()) return S_FALSE;
  if (command != kAngleConstraintCommand) return S_FALSE;
  // The marks are taken down while current_ still holds the point they were drawn at; they come
  // back once the new end point is known.
  OnHideMarks();
  angle_constraint_ = !angle_constraint_;
  if (dragging_) {
    // Tracking restarts from the raw pointer. current_ already holds a snapped or constrained
    // point, and working from that would keep the old constraint's effect after it is switched
    // off.
    current_ = pointer_;
    TrackDrag(&current_);
  }
  OnShowMarks();
  return S_OK;
}

void CTextCreateTool::StartDrag(POINT* start) {
  // Saved before snapping, so that a change of the constraint can track again from the real
  // pointer position.
  pointer_ = *start;
  *start = Snapped(drag_mapper_, *start);
}

// Replaces the point in place with its snapped form. Text along a line goes through the angle
// constraint relative to start_; a frame corner is snapped on its own, whatever the constraint
// says.
void CTextCreateTool::TrackDrag(POINT* current) {
  pointer_ = *current;
  if (AlongLine()) {
    POINT constrained = *current;
    SnapConstrainedPoint(start_, *current, &constrained, angle_constraint_ != 0, document_, drag_mapper_,
                         ActivePage());
    *current = constrained;
    // The angle shown is that of the constrained line, not of the raw pointer.
    ShowStatusAngle(ui_manager_, static_cast<float>(AngleDegrees(start_, *current)));
  } else {
    *current = Snapped(drag_mapper_, *current);
  }
  ShowDragFeedback(start_, *current);
}

void CTextCreateTool::EndDrag(POINT* end) {
  // The release point passes through the same snapping as the moves, so the object made matches
  // the last marks drawn.
  TrackDrag(end);
  ClearRulerEnd();
}

void CTextCreateTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) {
  if (!AlongLine()) {
    DrawFrameMarks(dc, mapper, start, current);
    return;
  }
  const POINT ends[2] = {start, current};
  POINT pixels[2]{};
  // Without kMapToDocument the mapper goes from document units to view pixels, which the GDI calls
  // below need.
  mapper->TransformPoints(ends, pixels, 2, nullptr, nullptr, 0);
  MoveToEx(dc, pixels[0].x, pixels[0].y, nullptr);
  LineTo(dc, pixels[1].x, pixels[1].y);
  DrawHandleMark(dc, pixels[0], 1);
  DrawHandleMark(dc, pixels[1], 3);
}

// Runs the dialog by passing its command, then reads the answer back from the same group; an
// answer other than 1 leaves the corners untouched. The click becomes the first corner and the
// others follow round the frame.
bool CTextCreateTool::AskFrame(POINT at, POINT (&corners)[4]) {
  const CommandGroup dialog = CommandGroup::DialogData();
  dialog.Pass(kTextDialog, 0);
  if (dialog.Query<int32_t>(kTextDialog, 0) != 1) return false;
  int32_t width = dialog.Query<int32_t>(kTextWidth), height = dialog.Query<int32_t>(kTextHeight);
  // Each side falls back by itself: a click at (1000, 2000) with width 0 and height 5000 gives a
  // frame from (1000, 2000) to (77200, 7000).
  if (width == 0) width = kDefaultFrameSide;
  if (height == 0) height = kDefaultFrameSide;
  corners[0] = at;
  corners[1] = {at.x + width, at.y};
  corners[2] = {at.x + width, at.y + height};
  corners[3] = {at.x, at.y + height};
  return true;
}

double CTextCreateTool::DefaultHeight(IOrvMapper* mapper) const {
  RECT client{};
  if (active_view_) active_view_->GetClient(&client);
  // Width and height are added into one horizontal length: a view of 800 by 600 pixels gives 1400,
  // so the result is 140 pixels' worth of document units. Without an active view it is 0.
  const POINT extent_in{client.right - client.left + client.bottom - client.top, 0};
  POINT extent{};
  mapper->TransformPoints(&extent_in, &extent, 1, nullptr, nullptr, kMapToDocument | kMapLengths);
  return std::abs(extent.x) * 0.1;
}

// Hit-tests the point, packs the curve's record into a temporary buffer and cuts the path block
// out of it. `curve` may be filled in even when the result is empty, so callers must test the path
// before they use it.
std::vector<uint8_t> CTextCreateTool::CurveAt(POINT at, IOrvMapper* mapper, tagOBJECTDATA* curve) const {
  const POINT tolerance_in{kCurveHitPixels, 0};
  POINT tolerance{};
  mapper->TransformPoints(&tolerance_in, &tolerance, 1, nullptr, nullptr, kMapToDocument | kMapLengths);
  int32_t hit = 0;
  void* found = nullptr;
  // The test is for S_OK itself, so a success code such as S_FALSE counts as no hit.
  if (document_->FindObjectAtPoint(&at, std::abs(tolerance.x), ActivePage(), 0, curve, &hit) != S_OK ||
      FAILED(document_->GetObjectInterface(curve, &found)) || !found) {
    return {};
  }
  auto* object = static_cast<IOrvObject*>(found);
  std::vector<uint8_t> path;
  uint32_t size = 0;
  if (object->GetType() == kObjectCurve && object->GetRecordSize(kRecordCurve, &size, 1) == S_OK &&
      size > kCurvePathAt + kMegaPackHeaderSize) {
    std::vector<uint8_t> record(size);
    auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
    uint32_t block_size = 0;
    if (object->PackRecord(kRecordCurve, size, header, 1) == S_OK) {
      // The size stays 0 when packing fails, and the range check below then turns the block down.
      std::memcpy(&block_size, record.data() + kCurvePathAt, 4);
    }
    // The subtraction cannot wrap, since the size was checked above to be past the path's offset.
    // A record of 200 bytes allows a block of at most 124.
    if (block_size >= kMegaPackHeaderSize && block_size <= size - kCurvePathAt) {
      path.assign(record.begin() + kCurvePathAt, record.begin() + kCurvePathAt + block_size);
      mpplMegaPackValidate(path.data());
    }
  }
  // Reached with or without a path, so the interface obtained above is released either way.
  object->Release();
  return path;
}

// The frame's far side: the base line from the first to the second corner moved at right angles
// by the height, each component truncated.
static void CornersBelow(POINT (&corners)[4], double height) {
  const double dx = corners[1].x - corners[0].x, dy = corners[1].y - corners[0].y, length = std::hypot(dx, dy);
  // Turning (dx, dy) into (-dy, dx) gives the right angle. A base from (0,0) to (300,400) has
  // length 500, so a height of 100 moves both ends by (-80, 60). A base of no length has no
  // direction and would divide by zero, so it goes straight along y.
  const POINT down = length > 0 ? POINT{static_cast<LONG>(-dy * height / length), static_cast<LONG>(dx * height / length)}
                                : POINT{0, static_cast<LONG>(height)};
  corners[2] = {corners[1].x + down.x, corners[1].y + down.y};
  corners[3] = {corners[0].x + down.x, corners[0].y + down.y};
}

// Works out the four corners for a click on a curve, a click elsewhere, a line drag or a frame
// drag, then has CreateText send the object.
HRESULT CTextCreateTool::Finish(IOrvMapper* mapper, POINT start, POINT end) {
  const CommandGroup commands(ui_manager_, GUID_UIDocument);
  // These corners stand as they are for a dragged frame; the other cases overwrite them. They keep
  // the order of the drag and are not sorted, so corner 0 is where the button went down.
  POINT corners[4] = {start, {end.x, start.y}, end, {start.x, end.y}};
  std::vector<uint8_t> curve_path;
  tagOBJECTDATA curve{};
  if (PointsNearInView(start, end, mapper, kClickPixels)) {
    if (AlongLine() && commands.Checked(kShiftCommand)) curve_path = CurveAt(end, mapper, &curve);
    if (!curve_path.empty()) {
      tagMEGAPPLINE_RT path = mpplMegaPackRecord(curve_path.data());
      RECT box{};
      GetMPPLineBoundRect(&path, &box, 0);
      // The top side of the curve's bounding box serves as the frame's base side, while the text
      // itself follows curve_path.
      corners[0] = {box.left, box.top};
      corners[1] = {box.right, box.top};
      CornersBelow(corners, DefaultHeight(mapper));
    } else if (!AskFrame(end, corners)) {
      // A cancelled dialog creates nothing and still answers S_OK, so it does not count as a
      // failure.
      keep_once_ = 1;
      return S_OK;
    }
  } else if (AlongLine()) {
    // The base side follows the drag at its own slope instead of staying horizontal.
    corners[1] = end;
    CornersBelow(corners, DefaultHeight(mapper));
  }
  // The curve is handed over for deletion only when its path was really taken and the option is
  // checked.
  const bool replace_curve = !curve_path.empty() && commands.Checked(kReplaceCurveCommand);
  const HRESULT made = CreateText(corners, curve_path, replace_curve ? &curve : nullptr);
  if (FAILED(made)) return made;
  // Fired after the object exists; a failed creation has already returned.
  commands.Fire(kTextCreatedCommand);
  edit_after_create_ = 1;
  return S_OK;
}

// Sends the styles first, then a frame record that names the text style and carries the base line
// in frame coordinates. `base_line` is taken by value because its points are transformed in place.
HRESULT CTextCreateTool::CreateText(const POINT (&corners)[4], std::vector<uint8_t> base_line,
                                    tagOBJECTDATA* replaced) {
  HRESULT result = S_OK;
  bool tracking = false;
  {
    // Lives in an inner block so that the channel closes before the replaced curve is deleted.
    const DocumentChannel session(document_);
    if (FAILED(session.Result())) return session.Result();
    result = SendPosition(session, kSendText);
    if (FAILED(result)) return result;
    int32_t font = -1, paragraph = -1, text = -1;
    // Each style is made before the one that refers to it: the paragraph takes the font's id, and
    // the text takes the paragraph's.
    styleTransportFontFromUI(&font, document_, session.Channel(), 0);
    styleTransportParagrapFromUI(&paragraph, document_, session.Channel(), 0, static_cast<uint32_t>(font));
    result = styleTransportText(&text, document_, session.Channel(), kSendText, L"", static_cast<uint32_t>(paragraph));
    if (FAILED(result)) return result;

    const bool straight = base_line.empty();
    if (straight) base_line.resize(mpplMegaPackCalcSize(1, 2));
    const auto pack_size = static_cast<uint32_t>(base_line.size());
    ObjectRecord record(kRecordTextFrame, 44 + pack_size, 1);
    record.Put<int32_t>(36, Distance(corners[0], corners[1]));
    record.Put<int32_t>(40, Distance(corners[0], corners[3]));
    record.PutBytes(44, corners, sizeof corners);
    record.Put<uint32_t>(76, AlongLine() ? kLineTextFlag : kFrameTextFlag);
    record.SetStyle(0, static_cast<uint32_t>(text), kTextRole);
    // The base line (the first side of the frame, or the curve's path) in the frame's own
    // coordinates.
    tagTEXTPLACEMENT placement{};
    // The placement is worked out from the record as filled so far, so the sides, corners and
    // flags have to be in it already.
    textPreparePlacement(&placement, record.Header());
    tagTRANSFORMMATRIX2D to_frame{};
    textPrepareInvFrameMatrix(&placement, &to_frame);
    if (straight) {
      POINT ends[2] = {corners[0], corners[1]};
      int32_t kinds[2] = {kKindLine, kKindEnd};
      const tagMEGAPLINE_RT line{ends, kinds, 2, 0};
      mpplMegaPackInit(base_line.data(), 1, 2);
      mpplMegaPackAlloc_AssignPlineFromMPL(base_line.data(), 0, &line);
    }
    const tagMEGAPPLINE_RT path = mpplMegaPackRecord(base_line.data());
    // The lines point into base_line's own bytes, so this changes the block that is copied into
    // the record next.
    for (int32_t i = 0; i < path.count; ++i) mtTransformPointInplace(path.lines[i].points, path.lines[i].count, &to_frame);
    record.PutBytes(kBaseLineAt, base_line.data(), pack_size);
    // Needs both addresses, the copy's and the original's, so it comes after the byte copy and
    // while base_line is still alive.
    mpplMegaPackRebaseCopy(record.At(kBaseLineAt), base_line.data());
    // One step: the text, and the curve it replaces going after the session has closed.
    tracking = KvdUndoStartTracking(document_, nullptr, reinterpret_cast<const char*>(uintptr_t{kUndoNewTextFrame})) == S_OK;
    result = session.Send(record.Header(), kSendText);
  }
  // A failed send leaves the curve in place.
  if (SUCCEEDED(result) && replaced) document_->DeleteObjects(replaced, 1);
  // The returns above all come before tracking starts, so none of them leaves an undo step open.
  if (tracking) KvdUndoStopTracking(document_);
  return result;
}
