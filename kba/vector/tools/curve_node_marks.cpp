// SPDX-License-Identifier: GPL-3.0-or-later
// The curve node editor's marks in view pixels: node squares (the first node of an open sub-path
// in orange), dotted control lines and the highlighted segment; the drag feedback of a rubber
// band, of moved nodes and of a moved or bent segment; and the marks of a curve being created.
// The callers draw in exclusive-or, so that a second drawing removes the first.
#include "kba/orv_view.h"
#include "kba/vector/tools/curve_node_editor.h"
#include "kba/vector/tools/curve_node_points.h"
#include "kba/vector/tools/handle_marks.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

using namespace curve_nodes;

namespace {

// Splits the marks of a segment into parts and draws each from a MarkState, the segment's flags as
// bools. DrawEditorMarks draws the parts for the present flags; RedrawSelectionChanges draws only
// the changed ones, for the saved flags and then for the present ones. DrawDragFeedback picks one
// figure from the gesture and works on copies of the segments, so the stored points stay as they
// are. DrawNodeFeedback and DrawEditorMarks share drawn_in_view1 and drawn_in_view2, which tell
// that a control line is already off the screen.
constexpr COLORREF kControlLineColour = RGB(0, 0, 255);
constexpr COLORREF kHighlightColour = RGB(0, 255, 0);
constexpr int kHighlightWidth = 3;

// A pen made for one drawing, deleted afterwards.
class OwnedPen {
 public:
  OwnedPen(int style, int width, COLORREF colour) : pen_(CreatePen(style, width, colour)) {}
  ~OwnedPen() {
    if (pen_) DeleteObject(pen_);
  }
  // Two owners of one handle would delete it twice. DottedPen can still return a pen by value,
  // because C++17 builds the result directly in the caller's variable.
  OwnedPen(const OwnedPen&) = delete;
  OwnedPen& operator=(const OwnedPen&) = delete;
  HPEN get() const { return pen_; }

 private:
  HPEN pen_;
};

// GDI dots a PS_DOT pen only up to a width of one pixel, and width 0 means one pixel under any
// mapping; a wider pen would come out solid.
OwnedPen DottedPen() { return OwnedPen(PS_DOT, 0, kControlLineColour); }

// A segment in view pixels with the current pen.
void DrawSegment(HDC dc, const NodeSegment& v) {
  if (v.IsBezier()) {
    DrawBezierCurve(dc, v.start, v.control1, v.control2, v.end);
    return;
  }
  MoveToEx(dc, v.start.x, v.start.y, nullptr);
  LineTo(dc, v.end.x, v.end.y);
}

// The selection flags a mark is drawn from: the present ones or the copies saved at the press.
struct MarkState {
  bool start_selected, control1_shown, control2_shown, end_selected, highlighted;
};

// Comparing with 0 lets Differs see only shown against not shown: a saved 1 and a present 2 count
// as equal. The entries of saved_flags run start, first control, second control, end.
MarkState StateOf(const NodeSegment& s, bool saved) {
  if (saved) {
    return {s.saved_flags[0] != 0, s.saved_flags[1] != 0, s.saved_flags[2] != 0, s.saved_flags[3] != 0,
            s.saved_highlighted != 0};
  }
  return {s.start_selected != 0, s.control1_shown != 0, s.control2_shown != 0, s.end_selected != 0,
          s.highlighted != 0};
}

// The parts of a segment's marks, each drawn on its own so that a redraw can pick them.
enum MarkPart { kStartMark, kControl1Line, kControl2Line, kEndMark, kHighlight };

struct MarkPens {
  HPEN dotted;
  HPEN highlight;
};

// The former pen is selected again before returning, since GDI does not delete a pen still
// selected in a device context and the caller's OwnedPen deletes this one.
void DrawHighlight(HDC dc, IOrvMapper* mapper, const NodeSegment& s, HPEN pen) {
  const HGDIOBJ previous = SelectObject(dc, pen);
  if (s.IsBezier()) {
    const POINT points[4] = {s.start, s.control1, s.control2, s.end};
    // Float points keep the fractions of a pixel that the whole-number POINTs of InView would
    // lose.
    tagFPOINT f[4] = {};
    mapper->TransformPointsToFloat(points, f, 4, nullptr, nullptr, 0);
    DrawBezierCurveF(dc, {f[0].x, f[0].y}, {f[1].x, f[1].y}, {f[2].x, f[2].y}, {f[3].x, f[3].y});
  } else {
    DrawSegment(dc, InView(mapper, s));
  }
  SelectObject(dc, previous);
}

// Draws one part of the marks of segment i for the state; nothing when the part is not shown.
void DrawMarkPart(HDC dc, IOrvMapper* mapper, const CNodePath& path, int32_t i, const MarkState& state,
                  bool holds_all, MarkPart part, const MarkPens& pens) {
  const NodeSegment& s = path.segments[i];
  const NodeSegment v = InView(mapper, s);
  const bool open = !path.closed;
  switch (part) {
    case kStartMark:
      if (open && i == 0) DrawHandleMark(dc, v.start, state.start_selected ? 8 : 7);
      else DrawHandleMark(dc, v.start, state.start_selected ? 3 : 1);
      break;
    case kEndMark:
      // An inner segment's end is the next one's start and already has its mark; in exclusive-or a
      // second mark would wipe it out. So three segments give three start marks, and an open path
      // adds one end mark.
      if (open && i == path.Count() - 1) DrawHandleMark(dc, v.end, state.end_selected ? 3 : 1);
      break;
    case kControl1Line:
      if (holds_all && s.IsBezier() && state.control1_shown) DrawControlLine(dc, v.start, v.control1, pens.dotted, false, false);
      break;
    case kControl2Line:
      if (holds_all && s.IsBezier() && state.control2_shown) DrawControlLine(dc, v.end, v.control2, pens.dotted, false, false);
      break;
    case kHighlight:
      if (holds_all && state.highlighted) DrawHighlight(dc, mapper, s, pens.highlight);
      break;
  }
}

bool Differs(const MarkState& a, const MarkState& b, MarkPart part) {
  switch (part) {
    case kStartMark: return a.start_selected != b.start_selected;
    case kEndMark: return a.end_selected != b.end_selected;
    case kControl1Line: return a.control1_shown != b.control1_shown;
    case kControl2Line: return a.control2_shown != b.control2_shown;
    case kHighlight: return a.highlighted != b.highlighted;
  }
  return false;
}

constexpr MarkPart kMarkParts[] = {kStartMark, kEndMark, kControl1Line, kControl2Line, kHighlight};

bool SavedHoldsAll(const CNodePath& path) {
  // With nothing selected both counts are 0 and equal, so the first test is needed. With 2 of 2
  // the path holds the whole selection, with 2 of 3 another path has a share.
  return path.saved_selected > 0 && path.saved_selected == path.saved_total_selected;
}

}  // namespace

void CCurveNodeEditor::DrawEditorMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  const OwnedPen dotted = DottedPen();
  const OwnedPen highlight(PS_SOLID, kHighlightWidth, kHighlightColour);
  const MarkPens pens{dotted.get(), highlight.get()};
  for (CNodePath& path : paths_) {
    for (int32_t i = 0; i < path.Count(); ++i) {
      NodeSegment& s = path.segments[i];
      const MarkState state = StateOf(s, false);
      for (MarkPart part : kMarkParts) {
        // A control line the running drag already took off is not drawn again, once.
        IOrvView** drawn = part == kControl1Line ? &s.drawn_in_view1 : part == kControl2Line ? &s.drawn_in_view2 : nullptr;
        // In exclusive-or, drawing a line that DrawNodeFeedback has erased would bring it back. It
        // is skipped in that view and the field cleared, so that the next pass draws it again.
        // Other views draw the line as usual.
        if (drawn && *drawn == view && view) {
          *drawn = nullptr;
          continue;
        }
        DrawMarkPart(dc, mapper, path, i, state, path.HoldsAllSelected(), part, pens);
      }
    }
  }
}

// Has to run while the saved flags still describe what is on the screen, because the first drawing
// of a part erases exactly what those flags had drawn.
void CCurveNodeEditor::RedrawSelectionChanges(IOrvView*, IOrvMapper* mapper, HDC dc) {
  const OwnedPen dotted = DottedPen();
  const OwnedPen highlight(PS_SOLID, kHighlightWidth, kHighlightColour);
  const MarkPens pens{dotted.get(), highlight.get()};
  for (const CNodePath& path : paths_) {
    const bool held_all = SavedHoldsAll(path), holds_all = path.HoldsAllSelected();
    for (int32_t i = 0; i < path.Count(); ++i) {
      const MarkState before = StateOf(path.segments[i], true), now = StateOf(path.segments[i], false);
      for (MarkPart part : kMarkParts) {
        const bool control_part = part != kStartMark && part != kEndMark;
        // Control lines and the highlight also depend on which path holds the selection. If a node
        // of another path joins it, no flag here need change, yet held_all is true and holds_all
        // false: the first call erases the line and the second draws nothing.
        if (!Differs(before, now, part) && !(control_part && held_all != holds_all)) continue;
        DrawMarkPart(dc, mapper, path, i, before, held_all, part, pens);
        DrawMarkPart(dc, mapper, path, i, now, holds_all, part, pens);
      }
    }
  }
}

// At most one figure is drawn, the first whose condition holds. Called again with the same gesture
// it repeats the same lines and so erases them, apart from the one-time step in DrawNodeFeedback.
void CCurveNodeEditor::DrawDragFeedback(IOrvView* view, HDC dc, IOrvMapper* mapper) {
  const OwnedPen dotted = DottedPen();
  if (gesture_.band_running) {
    const POINT a = ToView(mapper, gesture_.band_start), b = ToView(mapper, gesture_.band_current);
    const HGDIOBJ previous = SelectObject(dc, dotted.get());
    Rectangle(dc, a.x, a.y, b.x, b.y);
    SelectObject(dc, previous);
  } else if (gesture_.node_dragging && total_selected_ > 1) {
    DrawOffsetFeedback(dc, mapper);
  } else if (gesture_.node_dragging) {
    DrawNodeFeedback(view, dc, mapper, dotted.get());
  } else if (gesture_.segment_dragging) {
    DrawSegmentFeedback(dc, mapper, dotted.get());
  }
}

// Several selected nodes moved by the displacement, with the segments that reach them.
void CCurveNodeEditor::DrawOffsetFeedback(HDC dc, IOrvMapper* mapper) {
  const POINT d = gesture_.offset;
  for (const CNodePath& path : paths_) {
    for (int32_t i = 0; i < path.Count(); ++i) {
      NodeSegment s = path.segments[i];
      if (!s.start_selected) {
        // Drawn here only when it reaches a moved node: its end, or the last end.
        if (!s.end_selected) continue;
        s.end = Plus(s.end, d);
        s.control2 = Plus(s.control2, d);
        DrawSegment(dc, InView(mapper, s));
        // Each moved node gets one mark. In an open path A, B, C with B and C selected, A-B is
        // drawn to the moved B without a mark; B-C then marks B as its start and, being last, C as
        // its end.
        if (!path.closed && i == path.Count() - 1) DrawHandleMark(dc, ToView(mapper, s.end), 3);
        continue;
      }
      s.start = Plus(s.start, d);
      s.control1 = Plus(s.control1, d);
      if (s.end_selected) {
        s.control2 = Plus(s.control2, d);
        s.end = Plus(s.end, d);
      }
      DrawSegment(dc, InView(mapper, s));
      DrawHandleMark(dc, ToView(mapper, s.start), 3);
      if (!path.closed && i == path.Count() - 1 && s.end_selected) DrawHandleMark(dc, ToView(mapper, s.end), 3);
    }
  }
}

// The segments meeting at the dragged node or control point, drawn with the new points.
void CCurveNodeEditor::DrawNodeFeedback(IOrvView* view, HDC dc, IOrvMapper* mapper, HPEN dotted) {
  const NodeDrag& d = node_drag_;
  CNodePath& path = paths_[d.hit.path];
  const int32_t i = d.hit.segment;
  const bool start_side = d.hit.part == kPartStart || d.hit.part == kPartControl1;
  // The neighbour that shares the node: the previous segment ends in it, the next one starts in
  // it. A negative index means that there is none.
  const int32_t other = start_side ? path.Previous(i) : path.Next(i);
  NodeSegment s = path.segments[i];
  s.control1 = d.control1;
  s.control2 = d.control2;
  if (d.hit.part == kPartStart) s.start = d.point;
  if (d.hit.part == kPartEnd) s.end = d.point;
  const POINT node = start_side ? s.start : s.end;
  // The static marks still show the old control lines, so drawing these once more erases them. The
  // flag keeps this to one time, as a repeat at the next move would bring them back; the noted
  // view makes DrawEditorMarks skip them.
  if (!gesture_.feedback_drawn) {
    // Takes the node's own control lines off the static marks.
    gesture_.feedback_drawn = true;
    NodeSegment& own = path.segments[i];
    const NodeSegment v = InView(mapper, own);
    if (own.IsBezier() && start_side && own.control1_shown) {
      DrawControlLine(dc, v.start, v.control1, dotted, false, false);
      own.drawn_in_view1 = view;
    }
    if (own.IsBezier() && !start_side && own.control2_shown) {
      DrawControlLine(dc, v.end, v.control2, dotted, false, false);
      own.drawn_in_view2 = view;
    }
    if (other >= 0 && path.segments[other].IsBezier()) {
      NodeSegment& near = path.segments[other];
      const NodeSegment w = InView(mapper, near);
      if (start_side && near.control2_shown) {
        DrawControlLine(dc, w.end, w.control2, dotted, false, false);
        near.drawn_in_view2 = view;
      }
      if (!start_side && near.control1_shown) {
        DrawControlLine(dc, w.start, w.control1, dotted, false, false);
        near.drawn_in_view1 = view;
      }
    }
  }
  const NodeSegment v = InView(mapper, s);
  DrawSegment(dc, v);
  // Only the control line on the dragged side is drawn; the one at the far end is left to the
  // static marks.
  if (s.IsBezier()) DrawControlLine(dc, start_side ? v.start : v.end, start_side ? v.control1 : v.control2, dotted, false, false);
  if (other >= 0) {
    NodeSegment n = path.segments[other];
    if (start_side) {
      n.end = node;
      n.control2 = d.previous_control2;
    } else {
      n.start = node;
      n.control1 = d.next_control1;
    }
    // A line keeps its control points on its ends, and the assignments above may have put one of
    // them elsewhere.
    if (!n.IsBezier()) n.control1 = n.start, n.control2 = n.end;
    const NodeSegment w = InView(mapper, n);
    DrawSegment(dc, w);
    if (n.IsBezier()) DrawControlLine(dc, start_side ? w.end : w.start, start_side ? w.control2 : w.control1, dotted, false, false);
  }
  DrawHandleMark(dc, ToView(mapper, d.point), 3);
}

// The moved line or the bent Bezier, with the neighbours that changed.
void CCurveNodeEditor::DrawSegmentFeedback(HDC dc, IOrvMapper* mapper, HPEN dotted) {
  const SegmentDrag& d = segment_drag_;
  const CNodePath& path = paths_[d.hit.path];
  const NodeSegment v = InView(mapper, d.moved);
  DrawSegment(dc, v);
  if (d.moved.IsBezier()) {
    DrawControlLine(dc, v.start, v.control1, dotted, false, false);
    DrawControlLine(dc, v.end, v.control2, dotted, false, false);
  } else {
    DrawHandleMark(dc, v.start, 1);
    DrawHandleMark(dc, v.end, 1);
  }
  DrawHandleMark(dc, ToView(mapper, d.current), 3);
  const auto redraw = [&](int32_t index, bool before) {
    // Leaves out a missing neighbour and, in a closed path of one segment, the dragged segment
    // itself, which is already drawn.
    if (index < 0 || index == d.hit.segment) return;
    NodeSegment n = path.segments[index];
    const POINT old_end = before ? n.end : n.start;
    const POINT old_control = before ? n.control2 : n.control1;
    if (before) {
      n.end = d.moved.start;
      if (n.IsBezier()) n.control2 = d.previous_control2;
    } else {
      n.start = d.moved.end;
      if (n.IsBezier()) n.control1 = d.next_control1;
    }
    // A neighbour whose end and control point both stayed is not drawn, as its static curve still
    // fits. The comparison of POINTs comes from curve_nodes, since the Windows type has none of
    // its own.
    if ((before ? n.end : n.start) == old_end && (before ? n.control2 : n.control1) == old_control) return;
    const NodeSegment w = InView(mapper, n);
    DrawSegment(dc, w);
    if (n.IsBezier()) DrawControlLine(dc, before ? w.end : w.start, before ? w.control2 : w.control1, dotted, false, false);
  };
  redraw(path.Previous(d.hit.segment), true);
  redraw(path.Next(d.hit.segment), false);
}

void CCurveNodeEditor::DrawCreationMarks(IOrvMapper* mapper, HDC dc, bool single_handle) {
  const OwnedPen dotted = DottedPen();
  for (int32_t p = 0; p < PathCount(); ++p) {
    const CNodePath& path = paths_[p];
    for (int32_t i = 0; i < path.Count(); ++i) DrawHandleMark(dc, ToView(mapper, path.segments[i].start), i == 0 ? 1 : 2);
    if (path.segments.empty()) continue;
    const NodeSegment v = InView(mapper, path.segments.back());
    // The loop above marks starts only, so the last end is still due: three segments give 1, 2, 2
    // and then 1 here. Only the current path, when it ends in a Bezier, shows a control line
    // instead.
    if (p != current_ || !v.IsBezier()) {
      DrawHandleMark(dc, v.end, 1);
    } else if (single_handle) {
      DrawControlLine(dc, v.end, v.control2, dotted.get(), true, false);
    } else {
      DrawMirroredControlLine(dc, v.end, v.control2, dotted.get(), false);
    }
  }
}
