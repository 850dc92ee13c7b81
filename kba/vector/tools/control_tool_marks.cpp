// SPDX-License-Identifier: GPL-3.0-or-later
// What the control tool draws on the view's window, all in exclusive-or so that a second drawing
// takes it away: the selection's handles when the host asks for the tool's marks, and the
// preview of a running drag, kept by its own hide counter.
#include <algorithm>

#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/control_tool_support.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

using namespace control_tool;

namespace {

// Each selected object shows a small mark while the selection holds this many at most.
constexpr int32_t kMostObjectMarks = 50;

// Rectangle leaves out the right and bottom edges, so 3 and 4 give a square 7 pixels wide with the
// point in its middle, and 1 and 2 give one of 3.
void Square(HDC dc, POINT at, int below, int above) {
  Rectangle(dc, at.x - below, at.y - below, at.x + above, at.y + above);
}

void Polygon4(HDC dc, const POINT (&corners)[4]) {
  // Starting at the last corner closes the shape with four lines. LineTo leaves out its end point,
  // so no corner is drawn twice, which in exclusive-or would take it away again.
  MoveToEx(dc, corners[3].x, corners[3].y, nullptr);
  for (const POINT& p : corners) LineTo(dc, p.x, p.y);
}

}  // namespace

namespace control_tool {

void DrawFramesThrough(HDC dc, IOrvMapper* mapper, const Frames& frames, const tagTRANSFORMMATRIX2D& matrix,
                       std::vector<POINT>* scratch) {
  if (frames.empty()) return;
  // Five points for each frame, the first repeated to close it: 3 frames make 15 points. The
  // caller keeps the buffer, so repeated drawing can use its memory again.
  scratch->resize(frames.size() * 5);
  POINT* out = scratch->data();
  for (const std::array<POINT, 4>& frame : frames) {
    mtTransformPoint(frame.data(), out, 4, &matrix);
    out[4] = out[0];
    out += 5;
  }
  const int count = static_cast<int>(scratch->size());
  // The matrix works in document units, so the mapping to the view comes after it, in one call for
  // all frames.
  mapper->TransformPoints(scratch->data(), scratch->data(), count, nullptr, nullptr, 0);
  const std::vector<DWORD> counts(frames.size(), 5);
  PolyPolyline(dc, scratch->data(), counts.data(), static_cast<DWORD>(counts.size()));
}

}  // namespace control_tool

// The selection's own objects are shown by their frames, which follow the drag's matrix.
void CControlTool::TakeSelectedFrames() {
  // Set before the loop, so that a selection without any frames is not searched again at each
  // drawing.
  frames_taken_ = true;
  frames_.clear();
  for (SelectionPosition at = selection_->GetFirst(); at; at = selection_->GetNext(at, 0)) {
    IUnknown* item = nullptr;
    if (FAILED(selection_->GetObject(at, &item)) || !item) continue;
    void* found = nullptr;
    if (item->QueryInterface(IID_IOrvObject, &found) == S_OK && found) {
      auto* object = static_cast<IOrvObject*>(found);
      POINT* frame = nullptr;
      if (object->GetFramePoints(&frame) == S_OK && frame) frames_.push_back({frame[0], frame[1], frame[2], frame[3]});
      // The object and the item each hold a reference of their own, and both are released; the
      // four points have been copied into frames_ by then.
      object->Release();
    }
    item->Release();
  }
}

// Solid, so that a frame on the dotted bounds still shows where the dots leave gaps.
void CControlTool::DrawSelectedFrames(const tagTRANSFORMMATRIX2D& matrix) {
  // Collected at the first drawing of a drag and kept until EndDrag, so that each matrix is
  // applied to the same original frames.
  if (!frames_taken_) TakeSelectedFrames();
  HPEN solid = CreatePen(PS_SOLID, 0, kPreviewColour);
  HGDIOBJ previous = SelectObject(drag_dc_, solid);
  DrawFramesThrough(drag_dc_, mapper_, frames_, matrix, &frame_points_);
  // A pen must not be deleted while it is selected, so the previous one goes back first.
  SelectObject(drag_dc_, previous);
  DeleteObject(solid);
}

// The host's requests go through the same counter as the drag's own steps, so the two can nest
// without drawing the preview twice.
void CControlTool::OnHideMarks() { HidePreview(); }

void CControlTool::OnShowMarks() { ShowPreview(); }

// The drag keeps its context between events: what it drew is presented at once.
void CControlTool::HidePreview() {
  // Hiding draws the same picture again, which works only while the drag's state is unchanged
  // since ShowPreview.
  if (!preview_.Hide()) return;
  DrawPreview();
  // GDI may hold drawing calls back in a batch; the flush sends them out now.
  GdiFlush();
}

void CControlTool::ShowPreview() {
  if (!preview_.Show()) return;
  // The keys are stored with the drawing, so that HidePreview repeats the same skew even if Ctrl
  // has changed since.
  preview_keys_ = KeyState();
  DrawPreview();
  GdiFlush();
}

void CControlTool::OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  if (handles_hidden_ != 0 || !view || !mapper || !dc) return;
  // In this mode a black pen inverts what lies beneath, so drawing the same marks again restores
  // it. The old mode goes back into the host's context at the end.
  const int mode = SetROP2(dc, R2_NOTXORPEN);
  DrawPickedOutlines(view, mapper, dc);
  DrawHandles(view, mapper, dc);
  SetROP2(dc, mode);
}

void CControlTool::DrawHandles(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  uint32_t page = 0;
  view->GetCurrentPage(&page);
  const tagSELECTIONINFO* info = nullptr;
  // The handles appear only in a view that shows the selection's own page.
  if (!selection_ || selection_->GetInfo(&info) != S_OK || !info || static_cast<uint32_t>(info->page) != page) return;
  const RECT box = ToView(mapper, bounds_);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  switch (mode_) {
    case Mode::kRotate: DrawTransformMarks(dc, box, ToView(mapper, centre_)); break;
    case Mode::kFourCorners: {
      POINT corners[4];
      for (int i = 0; i < 4; ++i) corners[i] = ToView(mapper, corners_[i]);
      HPEN dotted = CreatePen(PS_DOT, 0, kPreviewColour);
      HGDIOBJ previous = SelectObject(dc, dotted);
      Polygon4(dc, corners);
      SelectObject(dc, previous);
      DeleteObject(dotted);
      for (const POINT& p : corners) DrawHandleMark(dc, p, 1);
      break;
    }
    case Mode::kResize: {
      HGDIOBJ brush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
      // A single object with valid ends shows two squares on those ends instead of the eight
      // handles. This path leaves early, so it restores the brush itself; the pen is restored at
      // the common end.
      if (info->count == 1 && info->ends_valid) {
        for (const POINT& end : info->ends) Square(dc, ToView(mapper, end), 3, 4);
        SelectObject(dc, brush);
        break;
      }
      DrawResizeHandles(dc, box);
      // The object marks are outlines only. The brush returned here is not kept, since brush still
      // holds the context's own.
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      // The limit is also the size of the array: 50 objects each get a mark, 51 get none.
      if (info->top_level <= kMostObjectMarks) {
        POINT anchors[kMostObjectMarks];
        int32_t written = 0;
        selection_->GetAnchors(anchors, kMostObjectMarks, &written);
        for (int32_t i = 0; i < written; ++i) Square(dc, ToView(mapper, anchors[i]), 1, 2);
      }
      SelectObject(dc, brush);
      break;
    }
    case Mode::kShapeEditing: break;
  }
  SelectObject(dc, pen);
}

void CControlTool::DrawPreviewLine(POINT from, POINT to, COLORREF colour) {
  // Width 0 gives a line one pixel wide at any scale.
  HPEN solid = CreatePen(PS_SOLID, 0, colour);
  HGDIOBJ previous = SelectObject(drag_dc_, solid);
  MoveToEx(drag_dc_, from.x, from.y, nullptr);
  LineTo(drag_dc_, to.x, to.y);
  SelectObject(drag_dc_, previous);
  DeleteObject(solid);
}

// The bounds through the matrix: a rectangle one pixel wider and higher for the matrices that
// keep it one, else the quadrilateral of its four corners.
void CControlTool::DrawTransformedBounds(const tagTRANSFORMMATRIX2D& matrix, bool as_rectangle) {
  POINT corners[4] = {{bounds_.left, bounds_.top},
                      {bounds_.right, bounds_.top},
                      {bounds_.right, bounds_.bottom},
                      {bounds_.left, bounds_.bottom}};
  mtTransformPointInplace(corners, 4, &matrix);
  // The corners are mapped to the view only after the matrix, which works in document units.
  for (POINT& p : corners) p = ToView(mapper_, p);
  if (as_rectangle) {
    // Two opposite corners are enough while the sides stay upright and level. A mirroring resize
    // can exchange them, so they are put in order.
    const RECT box = Normalized({corners[0].x, corners[0].y, corners[2].x, corners[2].y});
    // The added pixel makes up for the right and bottom edges that Rectangle leaves out.
    Rectangle(drag_dc_, box.left, box.top, box.right + 1, box.bottom + 1);
  } else {
    Polygon4(drag_dc_, corners);
  }
}

void CControlTool::DrawPreview() {
  // The host may ask to hide or show marks when no drag holds a context; the counter has then
  // moved, but nothing is drawn.
  if (!drag_dc_) return;
  const POINT start = ToView(mapper_, start_), current = ToView(mapper_, current_);
  switch (state_) {
    case State::kRubberBand: {
      const RECT band = Normalized({start.x, start.y, current.x, current.y});
      Rectangle(drag_dc_, band.left, band.top, band.right, band.bottom);
      break;
    }
    case State::kMove: {
      tagTRANSFORMMATRIX2D offset{};
      mtMakeOffsetMatrix(&offset, nullptr, current_.x - start_.x, current_.y - start_.y);
      const tagSELECTIONINFO* info = nullptr;
      // A single line is previewed as itself, with a mark on each moved end, rather than by its
      // bounds and frame.
      if (selection_->GetInfo(&info) == S_OK && info && info->count == 1 && info->ends_valid) {
        POINT ends[2] = {info->ends[0], info->ends[1]};
        mtTransformPointInplace(ends, 2, &offset);
        const POINT a = ToView(mapper_, ends[0]), b = ToView(mapper_, ends[1]);
        DrawPreviewLine(a, b, kPreviewColour);
        DrawHandleMark(drag_dc_, a, 3);
        DrawHandleMark(drag_dc_, b, 3);
      } else {
        DrawTransformedBounds(offset, true);
        DrawSelectedFrames(offset);
      }
      break;
    }
    case State::kResize:
      // A scale keeps the bounds a rectangle; a turn, a skew or a mirror about a slanted line does
      // not, so those cases draw the four corners.
      DrawTransformedBounds(ResizeMatrix(), true);
      DrawSelectedFrames(ResizeMatrix());
      break;
    case State::kDragLineStart:
    case State::kDragLineEnd: {
      const int dragged = state_ == State::kDragLineStart ? 0 : 1;
      const POINT fixed = ToView(mapper_, line_ends_[1 - dragged]);
      DrawPreviewLine(fixed, current, kPreviewColour);
      DrawHandleMark(drag_dc_, current, 3);
      break;
    }
    case State::kRotate: {
      DrawPreviewLine(ToView(mapper_, centre_), current, kRotationLineColour);
      tagTRANSFORMMATRIX2D turn{};
      mtMakeRotationMatrix(&turn, nullptr, centre_.x, centre_.y, angle_);
      DrawTransformedBounds(turn, false);
      DrawSelectedFrames(turn);
      DrawHandleMark(drag_dc_, current, 3);
      break;
    }
    case State::kSkew:
      // Uses the stored keys, not the current ones, so that both drawings of a pair agree.
      DrawTransformedBounds(SkewMatrix(preview_keys_), false);
      DrawSelectedFrames(SkewMatrix(preview_keys_));
      break;
    case State::kMoveCentre: DrawCenterMark(drag_dc_, current.x, current.y); break;
    case State::kRotateByLine:
    case State::kMirrorByLine:
      DrawPreviewLine(start, current, kRotationLineColour);
      DrawTransformedBounds(LineMatrix(), false);
      DrawSelectedFrames(LineMatrix());
      DrawHandleMark(drag_dc_, start, 3);
      DrawHandleMark(drag_dc_, current, 3);
      break;
    case State::kCornerDrag: {
      // Only the two sides that meet at the dragged corner are drawn. The neighbours wrap round:
      // corner 0 lies between 3 and 1.
      const POINT before = ToView(mapper_, moved_corners_[(corner_ + 3) % 4]);
      const POINT at = ToView(mapper_, moved_corners_[corner_]);
      const POINT after = ToView(mapper_, moved_corners_[(corner_ + 1) % 4]);
      MoveToEx(drag_dc_, before.x, before.y, nullptr);
      LineTo(drag_dc_, at.x, at.y);
      LineTo(drag_dc_, after.x, after.y);
      DrawHandleMark(drag_dc_, at, 3);
      break;
    }
    default: break;
  }
}
