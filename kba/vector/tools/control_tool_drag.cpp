// SPDX-License-Identifier: GPL-3.0-or-later
// The control tool while the button is held: each mouse move is one step of the state the press
// found, and the release commits that state's matrix to the selection in one undo step.
#include <climits>
#include <cmath>
#include <cstdlib>

#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_undo.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/control_tool_support.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"

using namespace control_tool;

namespace {

// The document's snapping: every kind, the guide lines and the grid without the objects, and
// the objects alone.
constexpr uint32_t kSnapAll = 0;
constexpr uint32_t kSnapGuidesAndGrid = 0x4;
constexpr uint32_t kSnapObjects = 0x3;

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180;

// The corner of the bounds a corner handle stands on, and the corner opposite it.
POINT HandleCorner(const RECT& b, int handle) {
  // Odd handles are corners, numbered clockwise from the top left; 7, the bottom left, is reached
  // through the default.
  switch (handle) {
    case 1: return {b.left, b.top};
    case 3: return {b.right, b.top};
    case 5: return {b.right, b.bottom};
    default: return {b.left, b.bottom};
  }
}

POINT HandlePoint(const RECT& b, int handle) {
  // Even handles stand on the middle of a side, and odd ones fall to HandleCorner.
  const POINT middle = Middle(b);
  switch (handle) {
    case 2: return {middle.x, b.top};
    case 4: return {b.right, middle.y};
    case 6: return {middle.x, b.bottom};
    case 8: return {b.left, middle.y};
    default: return HandleCorner(b, handle);
  }
}

// The point on the diagonal of a kept aspect ratio, from one coordinate.
LONG YFromX(int handle, POINT fixed, double ratio, LONG x) {
  // The ratio is width over height, so a horizontal distance is divided by it. With handle 5, the
  // fixed corner at (0, 0) and ratio 2, x 100 gives y 50. The ratio must not be zero; StepResize
  // keeps flat bounds away from here.
  switch (handle) {
    case 1: return static_cast<LONG>(fixed.y - (fixed.x - x) / ratio);
    case 3: return static_cast<LONG>(fixed.y - (x - fixed.x) / ratio);
    case 5: return static_cast<LONG>(fixed.y + (x - fixed.x) / ratio);
    default: return static_cast<LONG>(fixed.y + (fixed.x - x) / ratio);
  }
}

LONG XFromY(int handle, POINT fixed, double ratio, LONG y) {
  // The inverse of YFromX: with the same handle, corner and ratio, y 50 gives x 100. The cast
  // drops the fraction in both.
  switch (handle) {
    case 1: return static_cast<LONG>(fixed.x - (fixed.y - y) * ratio);
    case 3: return static_cast<LONG>(fixed.x + (fixed.y - y) * ratio);
    case 5: return static_cast<LONG>(fixed.x + (y - fixed.y) * ratio);
    default: return static_cast<LONG>(fixed.x - (y - fixed.y) * ratio);
  }
}

// The armed states are not included, so a line press cancelled before it has moved far enough
// leaves its command checked.
bool IsLineDrag(CControlTool::State state) {
  return state == CControlTool::State::kRotateByLine || state == CControlTool::State::kMirrorByLine;
}

}  // namespace

HRESULT CControlTool::OnMouseMove(IOrvView* view, POINT at) {
  // An ignored press swallows the moves until the button goes up, where OnLButtonUp clears the
  // flag.
  if (press_ignored_) return S_FALSE;
  if (dragging_) return DragTo(at);
  if (!view) return S_FALSE;
  IOrvMapper* mapper = nullptr;
  if (FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return S_FALSE;
  POINT point = ToDocument(mapper, at);
  uint32_t page = 0;
  view->GetCurrentPage(&page);
  // Once a line command is armed, the pointer position shown is snapped to everything, as the
  // line's far end will be; otherwise it follows the objects alone.
  const bool armed = state_ == State::kRotateByLineArmed || state_ == State::kMirrorByLineArmed;
  POINT snapped = point;
  if (document_->SnapPoint(mapper, static_cast<int32_t>(page), &point, &snapped, nullptr,
                           armed ? kSnapAll : kSnapObjects) == S_OK) {
    point = snapped;
  }
  // This mapper belongs to the one hover event. A drag works with mapper_, which it holds until
  // EndDrag.
  mapper->Release();
  ShowStatusPosition(nullptr, point.x, point.y);
  ShowRulerStart(point.x, point.y);
  ClearRulerEnd();
  return S_FALSE;
}

// The preview is taken away by drawing it a second time, so HidePreview has to run while state_,
// current_ and the rest still hold what the last drawing used. Only then may the point change and
// Step run.
HRESULT CControlTool::DragTo(POINT pixel) {
  last_pixel_ = pixel;
  const POINT point = ToDocument(mapper_, pixel);
  // Before the first move nothing has been drawn. EndDrag reads the same flag to know whether
  // there is a preview to take away.
  if (first_move_) {
    first_move_ = 0;
  } else {
    // The same document point needs no new step, so a modifier key pressed with the pointer at
    // rest takes effect with the next change of position.
    if (point.x == previous_.x && point.y == previous_.y) return S_OK;
    HidePreview();
  }
  // previous_ keeps the unsnapped point, since Step may move current_ to a snapped one and the
  // comparison above must be with the raw pointer.
  current_ = previous_ = point;
  const State before = state_;
  Step(false);
  if (state_ != before) {
    if (const HCURSOR cursor = DragCursor()) SetCursor(cursor);
  }
  ShowPreview();
  return S_OK;
}

// One axis beyond the tolerance is enough: with a reach of 3, an offset of (3, -3) has not moved
// and (4, 0) has. The answer is not kept, so a drag that returns to its start stays a drag only
// because Step has already changed state_.
bool CControlTool::Moved() const {
  const LONG reach = const_cast<CControlTool*>(this)->Tolerance();
  return std::abs(current_.x - start_.x) > reach || std::abs(current_.y - start_.y) > reach;
}

// Returns the snapped point, or the point itself when nothing snaps. In shifts each axis gets its
// signed displacement, or INT_MAX if that axis did not snap, so callers must test for INT_MAX
// before doing arithmetic.
POINT CControlTool::Snap(POINT point, uint32_t flags, POINT* shifts) {
  POINT snapped = point, distances{INT_MAX, INT_MAX};
  if (document_->SnapPoint(mapper_, static_cast<int32_t>(page_), &point, &snapped, &distances, flags) != S_OK) {
    snapped = point;
    distances = {INT_MAX, INT_MAX};
  }
  if (shifts) {
    // The distance only tells whether the axis snapped; the shift comes from the points, so 100
    // snapped to 97 gives -3.
    shifts->x = distances.x == INT_MAX ? INT_MAX : snapped.x - point.x;
    shifts->y = distances.y == INT_MAX ? INT_MAX : snapped.y - point.y;
  }
  return snapped;
}

// Runs for each move and once more at the release, before Commit. A press state becomes its drag
// state when the pointer passes the tolerance and falls through, so that the same event already
// acts as the drag. A release without movement turns the press into a click state or leaves it for
// Commit to pass over.
void CControlTool::Step(bool releasing) {
  const uint32_t keys = KeyState();
  const bool shift = keys & kModifierShift, ctrl = keys & kCtrl;
  const bool moved = Moved();
  const bool editing = mode_ == Mode::kShapeEditing;
  switch (state_) {
    case State::kPressOnSelected:
      // Ctrl starts the move without waiting for the tolerance, and Commit makes a copy if Ctrl is
      // still down at the release.
      if (!editing && (moved || ctrl)) {
        if (mode_ == Mode::kRotate) SetMode(Mode::kResize);
        state_ = State::kMove;
        StepMove();
      } else if (releasing) {
        // A plain click on the selection switches between resize and rotate mode; from any other
        // mode it leads to resize.
        state_ = shift ? State::kClickSelect
                       : (mode_ == Mode::kResize ? State::kClickToRotateMode : State::kClickToResizeMode);
      }
      break;
    case State::kPressOnUnselected:
      if (!editing && moved) {
        // Shift is not asked here: dragging an unselected object replaces the selection with that
        // object before the first move step.
        selection_->DeselectAll();
        if (mode_ == Mode::kRotate) SetMode(Mode::kResize);
        selection_->Select(&hit_);
        state_ = State::kMove;
        StepMove();
      } else if (releasing && !moved) {
        state_ = State::kClickSelect;
      }
      break;
    case State::kPressOnEmpty:
      if (!editing && moved) {
        state_ = State::kRubberBand;
      } else if (releasing && !moved) {
        // Shift with a click on empty ground keeps the selection, because Commit does nothing for
        // kIdle.
        state_ = shift ? State::kIdle : State::kClickOnEmpty;
      }
      break;
    case State::kRubberBand:
      ShowStatusPosition(nullptr, current_.x, current_.y);
      if (releasing) {
        ClearStatusSize(nullptr);
      } else {
        ShowStatusSize(nullptr, current_.x - start_.x, current_.y - start_.y);
      }
      ShowRulerStart(start_.x, start_.y);
      ShowRulerEnd(current_.x, current_.y);
      break;
    case State::kMove: StepMove(); break;
    case State::kPressOnResizeHandle:
      if (!moved) break;
      state_ = State::kResize;
      // Width over height of the bounds at the press, so 200 by 100 gives 2. Zero marks bounds
      // without width or height, for which StepResize does not keep a ratio.
      aspect_ = bounds_.right == bounds_.left || bounds_.bottom == bounds_.top
                    ? 0.0f
                    : static_cast<float>(bounds_.right - bounds_.left) / static_cast<float>(bounds_.bottom - bounds_.top);
      // The point starts on the handle itself, since a side handle later changes only one of its
      // coordinates.
      handle_at_ = HandlePoint(bounds_, handle_);
      [[fallthrough]];
    case State::kResize: StepResize(keys); break;
    case State::kPressOnLineStart:
    case State::kPressOnLineEnd: {
      if (!moved) break;
      const tagSELECTIONINFO* info = nullptr;
      if (selection_->GetInfo(&info) == S_OK && info) {
        // The ends are copied once, when the drag begins. The preview and Commit both need the
        // positions from before the drag.
        line_ends_[0] = info->ends[0];
        line_ends_[1] = info->ends[1];
      }
      state_ = state_ == State::kPressOnLineStart ? State::kDragLineStart : State::kDragLineEnd;
      [[fallthrough]];
    }
    case State::kDragLineStart:
    case State::kDragLineEnd: {
      // Index 0 or 1 of the end that moves; 1 - dragged is the one that stays.
      const int dragged = state_ == State::kDragLineStart ? 0 : 1;
      const POINT fixed = line_ends_[1 - dragged];
      SnapConstrainedPoint(fixed, current_, &current_, ctrl, document_, mapper_, static_cast<int32_t>(page_));
      ShowStatusPosition(nullptr, fixed.x, fixed.y);
      ShowStatusSize(nullptr, current_.x - fixed.x, current_.y - fixed.y);
      ShowStatusAngle(nullptr, static_cast<float>(AngleDegrees(current_, fixed)));
      break;
    }
    case State::kPressOnRotateHandle:
      if (!moved) break;
      // In resize mode the turn is about the middle of the bounds. In rotate mode centre_ is kept,
      // since the user may have moved it.
      if (mode_ == Mode::kResize) centre_ = Middle(bounds_);
      // The turn is measured from the pressed corner's direction, so the selection does not jump
      // when the drag begins.
      start_angle_ = AngleDegrees(centre_, HandleCorner(bounds_, handle_));
      angle_ = 0;
      state_ = State::kRotate;
      [[fallthrough]];
    case State::kRotate:
      // With a start angle of 40 and the pointer at 110 the turn is 70, and Ctrl rounds that 70,
      // not the pointer's own direction.
      angle_ = AngleDegrees(centre_, current_) - start_angle_;
      if (ctrl) angle_ = RoundDegrees15(angle_);
      ShowStatusPosition(nullptr, current_.x, current_.y);
      ShowStatusSize(nullptr, current_.x - centre_.x, current_.y - centre_.y);
      ShowStatusAngle(nullptr, static_cast<float>(angle_));
      break;
    case State::kPressOnSkewHandle:
      if (!moved) break;
      state_ = State::kSkew;
      [[fallthrough]];
    // Only the position is shown here; SkewMatrix works out the skew from start_ and current_ when
    // the preview or Commit asks for it.
    case State::kSkew: ShowStatusPosition(nullptr, current_.x, current_.y); break;
    case State::kPressOnCentre:
      if (!moved) break;
      state_ = State::kMoveCentre;
      [[fallthrough]];
    case State::kMoveCentre:
      // centre_ itself stays until Commit, so the status and the rulers can show the distance from
      // the old centre.
      current_ = Snap(current_, kSnapAll);
      ShowStatusPosition(nullptr, current_.x, current_.y);
      ShowStatusSize(nullptr, current_.x - centre_.x, current_.y - centre_.y);
      ShowRulerStart(centre_.x, centre_.y);
      ShowRulerEnd(current_.x, current_.y);
      break;
    case State::kRotateByLineArmed:
    case State::kMirrorByLineArmed:
      if (!moved) break;
      // Each armed state goes to its own drag state, and both share the step below; LineMatrix
      // tells them apart later.
      state_ = state_ == State::kRotateByLineArmed ? State::kRotateByLine : State::kMirrorByLine;
      [[fallthrough]];
    case State::kRotateByLine:
    case State::kMirrorByLine:
      SnapConstrainedPoint(start_, current_, &current_, ctrl, document_, mapper_, static_cast<int32_t>(page_));
      ShowStatusPosition(nullptr, current_.x, current_.y);
      ShowStatusSize(nullptr, current_.x - start_.x, current_.y - start_.y);
      ShowStatusAngle(nullptr, static_cast<float>(AngleDegrees(start_, current_)));
      break;
    case State::kPressOnCorner:
      if (!moved) break;
      state_ = State::kCornerDrag;
      [[fallthrough]];
    case State::kCornerDrag: StepCorner(); break;
    default: break;
  }
}

// The moved bounds snap by whichever of their two corners lies nearer a guide line or the
// grid, on each axis on its own; an axis neither snapped follows the objects.
void CControlTool::StepMove() {
  // DragTo sets current_ from the raw pointer before each step, so the snapping shifts added below
  // do not pile up from move to move.
  const LONG dx = current_.x - start_.x, dy = current_.y - start_.y;
  POINT first{}, second{}, objects{};
  Snap({bounds_.left + dx, bounds_.top + dy}, kSnapGuidesAndGrid, &first);
  Snap({bounds_.right + dx, bounds_.bottom + dy}, kSnapGuidesAndGrid, &second);
  Snap({bounds_.left + dx, bounds_.top + dy}, kSnapObjects, &objects);
  // Picks the smaller shift by size: 5 and -3 give -3, and equal sizes give the first. If neither
  // corner snapped, the object shift is used, or 0 when that is INT_MAX too.
  const auto nearer = [](LONG a, LONG b, LONG fallback) {
    if (a == INT_MAX && b == INT_MAX) return fallback == INT_MAX ? 0 : fallback;
    if (a == INT_MAX) return b;
    if (b == INT_MAX) return a;
    return std::abs(b) < std::abs(a) ? b : a;
  };
  // The shift goes into current_ itself, because the preview and Commit both take their offset as
  // current_ minus start_.
  current_.x += nearer(first.x, second.x, objects.x);
  current_.y += nearer(first.y, second.y, objects.y);
  const LONG mx = current_.x - start_.x, my = current_.y - start_.y;
  ShowStatusPosition(nullptr, bounds_.left + mx, bounds_.top + my);
  ShowStatusSize(nullptr, mx, my);
  ShowRulerStart(bounds_.left + mx, bounds_.top + my);
  ShowRulerEnd(bounds_.right + mx, bounds_.bottom + my);
}

void CControlTool::StepResize(uint32_t keys) {
  // A side handle follows the pointer on one axis only: 4 and 8 in x, 2 and 6 in y.
  if (handle_ % 2 == 0) {
    const POINT snapped = Snap(current_, kSnapAll);
    if (handle_ == 4 || handle_ == 8) {
      handle_at_.x = snapped.x;
    } else {
      handle_at_.y = snapped.y;
    }
  } else if ((keys & kCtrl) || aspect_ == 0) {
    // Ctrl releases the aspect ratio, and flat bounds have none to keep, so the corner goes
    // straight to the snapped pointer.
    handle_at_ = Snap(current_, kSnapAll);
  } else {
    const POINT corner = HandleCorner(bounds_, handle_);
    // Steps four handles round the ring of eight: 1 gives 5, 3 gives 7, 5 gives 1 and 7 gives 3.
    const POINT fixed = HandleCorner(bounds_, (handle_ + 3) % 8 + 1);
    POINT foot{};
    // The pointer is projected onto the diagonal through the two corners, which keeps the ratio
    // before any snapping.
    PerpendicularFoot(corner, fixed, current_, &foot);
    POINT shifts{};
    const POINT snapped = Snap(foot, kSnapAll, &shifts);
    const bool both = shifts.x != INT_MAX && shifts.y != INT_MAX;
    if (both && std::abs(shifts.y) < std::abs(shifts.x)) {
      // x keeps its snapped value and y is worked out again on the diagonal, so that snapping x
      // does not distort the shape.
      POINT computed{snapped.x, YFromX(handle_, fixed, aspect_, snapped.x)};
      POINT object_shift{};
      const POINT again = Snap(computed, kSnapObjects, &object_shift);
      // An object near the computed y takes precedence, and the ratio then gives way by that
      // shift.
      if (object_shift.y != INT_MAX) computed.y = again.y;
      handle_at_ = computed;
    } else if (both && std::abs(shifts.x) < std::abs(shifts.y)) {
      // The same with the axes exchanged: y keeps its snapped value and x is computed, then
      // offered to the objects.
      POINT computed{XFromY(handle_, fixed, aspect_, snapped.y), snapped.y};
      POINT object_shift{};
      const POINT again = Snap(computed, kSnapObjects, &object_shift);
      if (object_shift.x != INT_MAX) computed.x = again.x;
      handle_at_ = computed;
    } else {
      // With at most one axis snapped, or both shifted equally far, the snapped point is used as
      // it is.
      handle_at_ = snapped;
    }
  }
  // From here on only the display is served. bounds_ stays as the press found it, so each step
  // scales from the original and rounding does not add up.
  const tagTRANSFORMMATRIX2D matrix = ResizeMatrix();
  RECT resized = bounds_;
  mtTransformRectInplace(&resized, 1, &matrix);
  // A handle dragged past the fixed side gives a negative scale and swaps the edges; without this
  // the size shown would be negative.
  resized = Normalized(resized);
  ShowStatusPosition(nullptr, handle_at_.x, handle_at_.y);
  ShowStatusSize(nullptr, resized.right - resized.left, resized.bottom - resized.top);
  ShowRulerStart(resized.left, resized.top);
  ShowRulerEnd(resized.right, resized.bottom);
}

void CControlTool::StepCorner() {
  current_ = Snap(current_, kSnapAll);
  // The moved frame is kept in moved_corners_, while corners_ holds the frame from before the drag
  // until Commit maps the one onto the other.
  ResizeFrame(moved_corners_, CornerToHandle(corner_ + 1), current_, true);
  const POINT before = corners_[corner_];
  ShowStatusPosition(nullptr, current_.x, current_.y);
  ShowStatusSize(nullptr, current_.x - before.x, current_.y - before.y);
  ShowRulerStart(before.x, before.y);
  ShowRulerEnd(current_.x, current_.y);
}

// A scale about the corner or side opposite the dragged handle.
tagTRANSFORMMATRIX2D CControlTool::ResizeMatrix() const {
  const RECT& b = bounds_;
  const double w = b.right - b.left, h = b.bottom - b.top;
  // Each factor is the new distance from the fixed side over the old one. For bounds from 100 to
  // 300, a right handle at 400 gives 300 / 200 = 1.5, and one at 50 gives -0.25, which mirrors.
  const double left_x = (b.right - handle_at_.x) / w, right_x = (handle_at_.x - b.left) / w;
  const double top_y = (b.bottom - handle_at_.y) / h, bottom_y = (handle_at_.y - b.top) / h;
  struct Scale {
    POINT fixed;
    double sx, sy;
  };
  // The entries stand in the order of handles 1 to 8. A side handle has factor 1 on the axis it
  // does not change.
  const Scale scales[8] = {
      {{b.right, b.bottom}, left_x, top_y}, {{b.left, b.bottom}, 1, top_y},   {{b.left, b.bottom}, right_x, top_y},
      {{b.left, b.bottom}, right_x, 1},     {{b.left, b.top}, right_x, bottom_y}, {{b.left, b.top}, 1, bottom_y},
      {{b.right, b.top}, left_x, bottom_y}, {{b.right, b.top}, left_x, 1},
  };
  const Scale& s = scales[(handle_ - 1) & 7];
  tagTRANSFORMMATRIX2D matrix{};
  mtMakeScaleMatrix(&matrix, nullptr, s.fixed.x, s.fixed.y, s.sx, s.sy);
  return matrix;
}

// The pressed side moves with the pointer, the opposite side stays.
tagTRANSFORMMATRIX2D CControlTool::SkewMatrix(uint32_t keys) const {
  const RECT& b = bounds_;
  const LONG dx = current_.x - start_.x, dy = current_.y - start_.y;
  POINT origin{}, end{};
  // origin is a corner on the side that stays, and end is the corner facing it, shifted along the
  // pressed side by the pointer's movement.
  switch (handle_) {
    case 2: origin = {b.left, b.bottom}, end = {b.left + dx, b.top}; break;
    case 6: origin = {b.left, b.top}, end = {b.left + dx, b.bottom}; break;
    case 4: origin = {b.left, b.top}, end = {b.right, b.top + dy}; break;
    default: origin = {b.right, b.top}, end = {b.left, b.top + dy}; break;
  }
  // Commit passes the keys of the release and the preview those of its drawing, so Ctrl may change
  // between the two.
  const double degrees = (keys & kCtrl) ? SnapAngle15(origin, &end) : AngleDegrees(origin, end);
  tagTRANSFORMMATRIX2D matrix{};
  if (handle_ == 2 || handle_ == 6) {
    // Here the angle is needed from the vertical, hence 90 - degrees. Bounds 100 high with the top
    // side moved by 50 give a factor of size 0.5.
    mtMakeSkewMatrix(&matrix, nullptr, std::tan((90 - degrees) * kDegreesToRadians), 0, origin.x, origin.y);
  } else {
    mtMakeSkewMatrix(&matrix, nullptr, 0, std::tan(degrees * kDegreesToRadians), origin.x, origin.y);
  }
  return matrix;
}

// The turn about the line's start by its direction, or the mirror about the line.
tagTRANSFORMMATRIX2D CControlTool::LineMatrix() const {
  tagTRANSFORMMATRIX2D matrix{};
  // state_ decides which matrix is made, so it must not be reset before this has been called.
  if (state_ == State::kMirrorByLine) {
    mtMakeMirrorMatrix(&matrix.m11, nullptr, start_.x, start_.y, current_.x, current_.y);
  } else {
    mtMakeRotationMatrix(&matrix, nullptr, start_.x, start_.y, AngleDegrees(start_, current_));
  }
  return matrix;
}

bool CControlTool::CopySwitchOn() {
  IOrvUIManager* manager = nullptr;
  // Without a manager the switch counts as off.
  if (FAILED(document_->GetUIManager(&manager)) || !manager) return false;
  const bool on = StateInGroup(manager, GUID_UIDocument, kCopySwitch) & kChecked;
  manager->Release();
  return on;
}

HRESULT CControlTool::Transform(const tagTRANSFORMMATRIX2D& matrix, uint32_t undo_name, bool copy) {
  // The name is a string id carried in the pointer argument, not the address of a text.
  KvdUndoStartTracking(document_, nullptr, reinterpret_cast<const char*>(uintptr_t{undo_name}));
  const HRESULT result = copy ? selection_->DuplicateObjects(&matrix) : selection_->TransformObjects(&matrix);
  // Tracking is closed before the result is returned, so a failed transform does not leave the
  // undo step open.
  KvdUndoStopTracking(document_);
  // A centre the user has moved does not outlast a transform.
  centre_ = Middle(bounds_);
  ClearRulerEnd();
  return result;
}

// Expects Step(true) to have run, since that settles the final state and the snapped current_. A
// press that never became a click or a drag reaches the default and changes nothing.
HRESULT CControlTool::Commit(uint32_t keys) {
  const bool shift = keys & kModifierShift, ctrl = keys & kCtrl;
  switch (state_) {
    case State::kClickSelect:
      if (mode_ == Mode::kRotate) SetMode(Mode::kResize);
      if (mode_ != Mode::kShapeEditing) {
        return selection_->SelectAtPoint(page_, &current_, static_cast<uint32_t>(Tolerance()), shift ? 1 : 0);
      }
      return PickAndHandOver(current_);
    case State::kRubberBand: {
      if (mode_ == Mode::kRotate || mode_ == Mode::kFourCorners) LeaveSpecialModes(), SetMode(Mode::kResize);
      // The band may have been drawn in any direction, so its edges are put in order first.
      const RECT band = Normalized({start_.x, start_.y, current_.x, current_.y});
      return selection_->SelectInRect(page_, &band, shift ? 1 : 0);
    }
    case State::kMove: {
      tagTRANSFORMMATRIX2D matrix{};
      mtMakeOffsetMatrix(&matrix, nullptr, current_.x - start_.x, current_.y - start_.y);
      return Transform(matrix, kUndoMove, ctrl || CopySwitchOn());
    }
    case State::kClickOnEmpty:
      selection_->DeselectAll();
      SetMode(Mode::kResize);
      return S_OK;
    // A resize does not copy, whatever the copy switch says; Ctrl means a free ratio here.
    case State::kResize: return Transform(ResizeMatrix(), kUndoResize, false);
    case State::kDragLineStart:
    case State::kDragLineEnd: {
      const int dragged = state_ == State::kDragLineStart ? 0 : 1;
      tagTRANSFORMMATRIX2D matrix{};
      // Built from the fixed end, the dragged end's old place and its new one.
      mtMakeLineScaleMatrix(&matrix, nullptr, &line_ends_[1 - dragged], &line_ends_[dragged], &current_);
      return Transform(matrix, kUndoLineEnd, false);
    }
    case State::kRotate: {
      tagTRANSFORMMATRIX2D matrix{};
      mtMakeRotationMatrix(&matrix, nullptr, centre_.x, centre_.y, angle_);
      return Transform(matrix, kUndoRotate, CopySwitchOn());
    }
    case State::kSkew: return Transform(SkewMatrix(keys), kUndoSkew, CopySwitchOn());
    case State::kMoveCentre:
      // The handles are drawn in exclusive-or, so they must be taken away with the old centre
      // before it changes.
      HideHandles();
      centre_ = current_;
      ShowHandles();
      return S_OK;
    case State::kClickToRotateMode: SetMode(Mode::kRotate); return S_OK;
    case State::kClickToResizeMode: SetMode(Mode::kResize); return S_OK;
    case State::kRotateByLine:
    case State::kMirrorByLine: {
      const bool mirror = state_ == State::kMirrorByLine;
      const HRESULT result = Transform(LineMatrix(), mirror ? kUndoMirror : kUndoRotate, CopySwitchOn());
      // The command acts for one line only: it is unchecked and the state goes idle, but only
      // after LineMatrix has read state_.
      CheckViewCommand(mirror ? kMirrorByLineCommand : kRotateByLineCommand, false);
      state_ = State::kIdle;
      return result;
    }
    case State::kCornerDrag: {
      HideHandles();
      const POINT* s = corners_;
      const POINT* d = moved_corners_;
      const HRESULT result = selection_->MapObjects(&s[0], &s[1], &s[2], &s[3], &d[0], &d[1], &d[2], &d[3]);
      // The moved frame becomes the starting frame of the next corner drag.
      for (int i = 0; i < 4; ++i) corners_[i] = moved_corners_[i];
      ShowHandles();
      state_ = State::kIdle;
      return result;
    }
    default: return S_OK;
  }
}

HRESULT CControlTool::OnLButtonUp(IOrvView*, POINT at) {
  if (!dragging_) {
    press_ignored_ = 0;
    return S_FALSE;
  }
  return EndDrag(at, false);
}

HRESULT CControlTool::EndDrag(POINT pixel, bool cancelled) {
  // Must come before current_ changes, or the second drawing would miss the first and leave it on
  // the window.
  if (!first_move_) HidePreview();
  current_ = ToDocument(mapper_, pixel);
  HRESULT result = S_OK;
  if (!cancelled) {
    Step(true);
    result = Commit(KeyState());
  } else {
    // A cancelled line drag ends its command just as a committed one does.
    if (IsLineDrag(state_)) {
      CheckViewCommand(state_ == State::kMirrorByLine ? kMirrorByLineCommand : kRotateByLineCommand, false);
      state_ = State::kIdle;
    }
    ShowStatusMode113(nullptr);
  }
  dragging_ = 0;
  // The frames belong to this drag's selection; the next drag collects them afresh.
  frames_.clear();
  frames_taken_ = false;
  if (drag_dc_) {
    // The context gets back its own mode, brush and pen before it is released, and the dotted pen
    // is deleted only once it is no longer selected. drag_view_ is still needed for the context
    // and the mouse, so it is released after them.
    SetROP2(drag_dc_, replaced_mode_);
    SelectObject(drag_dc_, replaced_brush_);
    SelectObject(drag_dc_, replaced_pen_);
    drag_view_->ReleaseDeviceDC(drag_dc_);
    drag_dc_ = nullptr;
  }
  if (dotted_pen_) DeleteObject(dotted_pen_);
  dotted_pen_ = nullptr;
  if (host_) host_->ReleaseMouse(drag_view_);
  if (views_paused_) TellViews(kViewResume);
  views_paused_ = false;
  drag_view_->Release();
  drag_view_ = nullptr;
  mapper_->Release();
  mapper_ = nullptr;
  press_ignored_ = 0;
  return result;
}
