// SPDX-License-Identifier: GPL-3.0-or-later
// The curve node editor's pointer interaction: a press picks a node or control point, a
// segment or empty space; moves beyond 2 pixels drag the node, bend or move the segment or span
// a rubber band; the release commits the change. Positions and displacements are reported to
// the status bar and the rulers as the drag goes.
#include <cstring>

#include "kba/orv_document.h"
#include "kba/orv_view.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tools/curve_node_editor.h"
#include "kba/vector/tools/curve_node_points.h"
#include "kba/vector/tools/tool_geometry.h"

using namespace curve_nodes;

namespace {

// The limit applies to each axis on its own: after a press at (100,100), a pointer at (102,98) is
// still a click, while (103,100) starts a drag.
constexpr int kDragStartPixels = 2;
constexpr int kNodeHitPixels = 5;
constexpr int kSegmentHitPixels = 3;

// Items of the document command group and of the view's group.
constexpr uint32_t kStatusPosition = 109;
constexpr uint32_t kStatusSize = 110;
constexpr uint32_t kStatusAngle = 111;
constexpr uint32_t kStatusSelection = 113;
constexpr uint32_t kContinueCurves = 39;
constexpr uint32_t kRulerStart = 31;
constexpr uint32_t kRulerEnd = 32;

// The group index is looked up on each call, and a null manager or an absent group makes the call
// do nothing. The value carries either a plain number or the address of a point, depending on the
// item.
void Invoke(IOrvUIManager* manager, const GUID& group, uint32_t item, intptr_t value) {
  int32_t index = -1;
  if (manager && manager->FindGroup(&group, &index) == S_OK && index >= 0) {
    manager->Invoke(static_cast<uint32_t>(index), item, value, 1);
  }
}

void ReportPoint(IOrvUIManager* manager, uint32_t item, POINT p) {
  // The address is that of the by-value parameter, so it is good only until this call returns; a
  // receiver has to read the point during the Invoke.
  Invoke(manager, GUID_UIDocument, item, reinterpret_cast<intptr_t>(&p));
}

void ReportAngle(IOrvUIManager* manager, double degrees) {
  const float value = static_cast<float>(degrees);
  uint32_t bits = 0;
  // The angle travels as the raw bits of a float, not as a rounded number: 90 degrees is passed as
  // 0x42B40000. A receiver has to reinterpret the bits, and a plain cast to integer here would
  // change what it reads.
  std::memcpy(&bits, &value, sizeof bits);
  Invoke(manager, GUID_UIDocument, kStatusAngle, static_cast<intptr_t>(bits));
}

// Rulers are reached through the view's own manager, not the one handed to the drag. The reference
// obtained here is released at the end, so a new early return after the null check would leak it.
void ReportRulers(IOrvView* view, POINT start, POINT end) {
  IOrvUIManager* manager = nullptr;
  if (!view || FAILED(view->GetViewUIManager(&manager, 1)) || !manager) return;
  Invoke(manager, GUID_UIView, kRulerStart, reinterpret_cast<intptr_t>(&start));
  Invoke(manager, GUID_UIView, kRulerEnd, reinterpret_cast<intptr_t>(&end));
  manager->Release();
}

// Position, displacement and the ruler marks of a drag from `from` to `to`.
void ReportDrag(IOrvUIManager* manager, IOrvView* view, POINT from, POINT to) {
  ReportPoint(manager, kStatusPosition, to);
  ReportPoint(manager, kStatusSize, Minus(to, from));
  ReportRulers(view, from, to);
}

// Reads bit 0 of the item's state. A null manager, an absent group or a failed query counts as
// off, which also turns off closing and joining in PrepareNodeDrag.
bool ContinueCurvesOn(IOrvUIManager* manager) {
  int32_t index = -1;
  uint32_t state = 0;
  return manager && manager->FindGroup(&GUID_UIDocument, &index) == S_OK && index >= 0 &&
         manager->GetState(static_cast<uint32_t>(index), kContinueCurves, &state) == S_OK && (state & 1) != 0;
}

int32_t CurrentPage(IOrvView* view) {
  uint32_t page = 0;
  if (view) view->GetCurrentPage(&page);
  return static_cast<int32_t>(page);
}

POINT Snapped(IOrvDocument* document, IOrvMapper* mapper, IOrvView* view, POINT p) {
  POINT out = p;
  // Any result other than S_OK, S_FALSE included, restores the unsnapped point, whatever the call
  // may have written to the output.
  if (!document || document->SnapPoint(mapper, CurrentPage(view), &p, &out, nullptr, 0) != S_OK) out = p;
  return out;
}

POINT ConstrainedAround(POINT origin, POINT p, bool constrain, IOrvDocument* document, IOrvMapper* mapper,
                        IOrvView* view) {
  // Without a document the pointer comes back as it is, so the constrain flag has no effect then.
  if (!document) return p;
  POINT out = p;
  SnapConstrainedPoint(origin, p, &out, constrain, document, mapper, CurrentPage(view));
  return out;
}

POINT PartPoint(const NodeSegment& s, int part) {
  switch (part) {
    case kPartControl1: return s.control1;
    case kPartControl2: return s.control2;
    case kPartEnd: return s.end;
    default: return s.start;
  }
}

// Holds the view's default mapper for one scope and gives its reference back at the end. Copying
// is disabled because two holders would release the same reference twice. The pointer is null when
// there is no view or the query fails, so callers test get() first.
class ViewMapper {
 public:
  explicit ViewMapper(IOrvView* view) {
    if (view && FAILED(view->GetDefaultMapper(&mapper_))) mapper_ = nullptr;
  }
  ~ViewMapper() {
    if (mapper_) mapper_->Release();
  }
  ViewMapper(const ViewMapper&) = delete;
  ViewMapper& operator=(const ViewMapper&) = delete;
  IOrvMapper* get() const { return mapper_; }

 private:
  IOrvMapper* mapper_ = nullptr;
};

}  // namespace

int CCurveNodeEditor::Press(IOrvView* view, POINT pointer, uint32_t modifiers, bool bend, IOrvUIManager* manager) {
  const ViewMapper mapper(view);
  if (!mapper.get()) return 0;
  // Keeps the selection state from before the press, so that RedrawSelectionChanges can tell which
  // marks differ. This has to run before PressNode or DeselectAll alters the flags.
  for (CNodePath& path : paths_) {
    path.saved_selected = path.selected;
    path.saved_total_selected = path.total_selected;
    for (NodeSegment& s : path.segments) {
      s.saved_flags[0] = s.start_selected;
      s.saved_flags[1] = s.control1_shown;
      s.saved_flags[2] = s.control2_shown;
      s.saved_flags[3] = s.end_selected;
      s.saved_highlighted = s.highlighted;
    }
  }
  // Starts from a blank gesture, so no flag of an earlier press can start a drag. The node and
  // segment drag records are reset later, when a move passes the threshold.
  gesture_ = NodeGesture{};
  gesture_.press = pointer;
  const bool shift = (modifiers & kShiftBits) != 0;
  NodeHit hit;
  // Nodes and control points are tested first and in view pixels, so they win over the segment
  // they lie on. The segment test below works in document units, hence the conversion of the
  // pointer.
  if (HitNode(pointer, mapper.get(), &hit)) {
    PressNode(hit, shift);
    gesture_.press_result = 1;
  } else {
    // With Shift the selection survives, so a band or a clicked segment can add to it.
    if (!shift) DeselectAll();
    const POINT at = ToDocument(mapper.get(), pointer);
    POINT nearest = at;
    double t = 0;
    gesture_.segment_kind = HitSegment(at, mapper.get(), &hit, &nearest, &t);
    if (gesture_.segment_kind) {
      gesture_.segment_pressed = true;
      gesture_.hit = hit;
      // The pointer's own position is kept, not the nearest point on the segment. Drag
      // displacements are measured from it, so the segment does not jump by the hit distance on
      // the first move.
      gesture_.segment_point = at;
      gesture_.t = t;
      gesture_.bend = bend;
    } else {
      gesture_.band_armed = true;
      gesture_.band_start = gesture_.band_current = at;
    }
  }
  UpdateCommandStates(manager);
  return gesture_.press_result;
}

// A node or control point was hit: select, keep or toggle it.
void CCurveNodeEditor::PressNode(const NodeHit& hit, bool shift) {
  CNodePath& path = paths_[hit.path];
  NodeSegment& s = path.segments[hit.segment];
  const bool control = hit.part == kPartControl1 || hit.part == kPartControl2;
  // Control point 1 belongs to the segment's start node and control point 2 to its end node, so a
  // hit on either acts on that node's selection.
  const bool on_start = hit.part == kPartStart || hit.part == kPartControl1;
  const bool node_selected = on_start ? s.start_selected != 0 : s.end_selected != 0;
  gesture_.hit = hit;
  gesture_.press_node = PartPoint(s, hit.part);
  // Grabbing the control point of an unselected node makes that node the only selected one, with
  // or without Shift.
  if (control && !node_selected) {
    DeselectAll();
    if (on_start) path.SelectStart(hit.segment, true);
    else path.SelectEnd(hit.segment, true);
  } else if (!node_selected || shift) {
    // An unselected node replaces the selection, or joins it with Shift; a selected one is taken
    // out with Shift. A selected node pressed without Shift skips this branch, which keeps a
    // multiple selection whole for dragging.
    if (!node_selected && !shift) DeselectAll();
    // Toggles the node with the joint's other side.
    if (on_start) path.SelectStart(hit.segment, !node_selected);
    else path.SelectEnd(hit.segment, !node_selected);
  }
  Normalise();
  const NodeSegment& now = paths_[hit.path].segments[hit.segment];
  gesture_.hit_selected = on_start ? now.start_selected != 0 : now.end_selected != 0;
  // A Shift press that has just deselected the node leaves this false, so moves after it drag
  // nothing.
  gesture_.node_pressed = gesture_.hit_selected;
}

void CCurveNodeEditor::Drag(POINT pointer, IOrvMapper* mapper, IOrvDocument* document, IOrvView* view,
                            uint32_t modifiers, bool constrain, int node_type, IOrvUIManager* manager) {
  NodeGesture& g = gesture_;
  // The threshold counts only until a drag runs. Later moves back to within 2 pixels of the press
  // still update the drag, so a node can be returned to its place.
  const bool running = g.band_running || g.node_dragging || g.segment_dragging;
  if (!running) {
    const POINT at = ToView(mapper, pointer);
    if (std::abs(at.x - g.press.x) <= kDragStartPixels && std::abs(at.y - g.press.y) <= kDragStartPixels) return;
    if (g.band_armed) g.band_running = true;
    if (g.node_pressed) {
      g.node_dragging = true;
      // Only a single selected node needs the detailed record with control points, closing and
      // joining; several nodes share one offset. The node type is taken at this moment, so a
      // different value passed on later moves is not used.
      if (total_selected_ == 1) {
        node_drag_ = NodeDrag{};
        node_drag_.node_type = node_type;
        PrepareNodeDrag(manager);
      }
    }
    if (g.segment_pressed) {
      g.segment_dragging = true;
      PrepareSegmentDrag();
    }
  }
  const bool shift = (modifiers & kShiftBits) != 0;
  if (g.band_running) {
    g.band_current = pointer;
    ReportDrag(manager, view, g.band_start, pointer);
  } else if (g.node_dragging && total_selected_ > 1) {
    // With several nodes selected the grabbed part itself is snapped and the rest follow by the
    // same offset. Pressed at (10,10) and snapped to (25,10), it gives (15,0). The paths stay
    // unchanged until Release applies the offset.
    const POINT snapped = Snapped(document, mapper, view, pointer);
    g.offset = Minus(snapped, g.press_node);
    ReportDrag(manager, view, g.press_node, snapped);
  } else if (g.node_dragging) {
    if (g.hit.part == kPartControl1 || g.hit.part == kPartControl2) {
      DragControl(pointer, mapper, document, view, shift, constrain, manager);
    } else {
      DragNode(pointer, mapper, document, view, shift, constrain, manager);
    }
  } else if (g.segment_dragging) {
    DragSegment(pointer, mapper, document, view, shift, manager);
  }
}

void CCurveNodeEditor::PrepareNodeDrag(IOrvUIManager* manager) {
  NodeDrag& d = node_drag_;
  d.hit = gesture_.hit;
  const CNodePath& path = paths_[d.hit.path];
  const NodeSegment& s = path.segments[d.hit.segment];
  d.start_position = d.point = PartPoint(s, d.hit.part);
  // An index of -1 means that there is no neighbour. Its control point is then stored as zero,
  // which is harmless because CommitNodeDrag writes only to neighbours that exist.
  const int32_t previous = path.Previous(d.hit.segment), next = path.Next(d.hit.segment);
  d.previous_control2 = previous >= 0 ? path.segments[previous].control2 : POINT{};
  d.control1 = s.control1;
  d.control2 = s.control2;
  d.next_control1 = next >= 0 ? path.segments[next].control1 : POINT{};
  // Only the two outer ends of an open sub-path may close or join; inner joints and control points
  // never qualify.
  const bool first_start = d.hit.part == kPartStart && d.hit.segment == 0;
  const bool last_end = d.hit.part == kPartEnd && d.hit.segment == path.Count() - 1;
  const bool open_end = !path.closed && (first_start || last_end);
  const bool option = ContinueCurvesOn(manager) && !star_arm_;
  // A lone line may not close, since its two ends would fall together and leave nothing, whereas a
  // lone Bezier can form a loop.
  d.close_allowed = open_end && option && (path.Count() > 1 || s.IsBezier());
  d.close_candidate = first_start ? path.segments.back().end : path.segments.front().start;
  d.join_allowed = open_end && option && PathCount() > 1;
}

// A dragged node: snapped around its reference, caught by an open end it may close on or join,
// with its control points travelling along unless Shift is held.
void CCurveNodeEditor::DragNode(POINT pointer, IOrvMapper* mapper, IOrvDocument* document, IOrvView* view, bool shift,
                                bool constrain, IOrvUIManager* manager) {
  NodeDrag& d = node_drag_;
  const CNodePath& path = paths_[d.hit.path];
  const NodeSegment& s = path.segments[d.hit.segment];
  const bool at_start = d.hit.part == kPartStart;
  const int32_t neighbour_index = at_start ? path.Previous(d.hit.segment) : path.Next(d.hit.segment);
  const NodeSegment* neighbour = neighbour_index >= 0 ? &path.segments[neighbour_index] : nullptr;
  const POINT node = d.start_position;
  const POINT other_end = at_start ? s.end : s.start;
  const bool line_neighbour = neighbour && !neighbour->IsBezier();
  // The far end of the segment across the dragged node, which serves as the fixed point for angle
  // constraints when that segment is a line.
  const POINT neighbour_far = neighbour ? (at_start ? neighbour->start : neighbour->end) : node;
  bool angled = true;
  POINT reference = other_end;
  // Picks the fixed point that the constraint and the reported angle refer to. For a corner
  // between the lines (0,0)-(10,0) and (10,0)-(10,10), grabbed as the end of the first, it is
  // (10,10). A line next to a Bezier or at an open end uses its own other end. A Bezier without a
  // line neighbour has no such direction, so it is only snapped and no angle is reported.
  if (!s.IsBezier()) {
    reference = line_neighbour ? neighbour_far : other_end;
    d.point = ConstrainedAround(reference, pointer, constrain, document, mapper, view);
  } else if (line_neighbour) {
    reference = neighbour_far;
    d.point = ConstrainedAround(reference, pointer, constrain, document, mapper, view);
  } else {
    angled = false;
    d.point = Snapped(document, mapper, view, pointer);
  }
  // Converted on each move, so the catching distance stays at 5 view pixels at any zoom.
  const int tolerance = PixelsToDocument(mapper, kNodeHitPixels);
  // Cleared on each move, so pulling the node away from a caught end lets go of it again.
  d.joining = false;
  // Closing takes precedence over joining. The candidate is copied exactly, because CommitNodeDrag
  // recognises a close by comparing the points for equality.
  if (d.close_allowed && IsOnPoint(d.point, d.close_candidate, tolerance)) {
    d.point = d.close_candidate;
  } else if (d.join_allowed && FindOpenEnd(d.point, tolerance, d.hit.path, &d.join)) {
    const CNodePath& other = paths_[d.join.path];
    d.point = d.join.part == kPartStart ? other.segments.front().start : other.segments.back().end;
    d.joining = true;
  }
  const POINT moved = Minus(d.point, node);
  // The path is not altered during the drag, so each move starts from the original control points
  // and adds the whole displacement. Adding to the last move's values would let them run away from
  // the node.
  d.control1 = s.control1;
  d.control2 = s.control2;
  d.previous_control2 = path.Previous(d.hit.segment) >= 0 ? path.segments[path.Previous(d.hit.segment)].control2 : POINT{};
  d.next_control1 = path.Next(d.hit.segment) >= 0 ? path.segments[path.Next(d.hit.segment)].control1 : POINT{};
  if (!shift) {
    // Only the two control points at the dragged node travel. A node going from (10,10) to (15,12)
    // takes its control point from (20,10) to (25,12).
    if (at_start) {
      d.control1 = Plus(d.control1, moved);
      d.previous_control2 = Plus(d.previous_control2, moved);
    } else {
      d.control2 = Plus(d.control2, moved);
      d.next_control1 = Plus(d.next_control1, moved);
    }
  }
  ReportPoint(manager, kStatusPosition, d.point);
  ReportPoint(manager, kStatusSize, moved);
  if (angled) ReportAngle(manager, AngleDegrees(reference, d.point));
  ReportRulers(view, node, d.point);
}

// A dragged control point; the opposite one follows for the node type unless Shift is held.
void CCurveNodeEditor::DragControl(POINT pointer, IOrvMapper* mapper, IOrvDocument* document, IOrvView* view,
                                   bool shift, bool constrain, IOrvUIManager* manager) {
  NodeDrag& d = node_drag_;
  const CNodePath& path = paths_[d.hit.path];
  const NodeSegment& s = path.segments[d.hit.segment];
  const bool first = d.hit.part == kPartControl1;
  const POINT node = first ? s.start : s.end;
  const int32_t neighbour_index = first ? path.Previous(d.hit.segment) : path.Next(d.hit.segment);
  const NodeSegment* neighbour = neighbour_index >= 0 ? &path.segments[neighbour_index] : nullptr;
  const bool smooth_type = d.node_type == kNodeTypeSymmetric || d.node_type == kNodeTypeSmooth;
  POINT point;
  // Next to a line, a smooth or symmetric joint stays smooth only if the handle lies along that
  // line, so the pointer is projected onto it. Snapping and the constrain option are not applied
  // in this case.
  if (neighbour && !neighbour->IsBezier() && !shift && smooth_type) {
    PerpendicularFoot(neighbour->start, neighbour->end, pointer, &point);
  } else {
    point = ConstrainedAround(node, pointer, constrain, document, mapper, view);
  }
  d.point = point;
  if (first) d.control1 = point;
  else d.control2 = point;
  if (neighbour && neighbour->IsBezier()) {
    // The opposite control point is worked out from its stored position, not from the last move,
    // so the result depends only on where the pointer is now. With Shift it stays put and the
    // joint may become a cusp.
    const POINT old = first ? neighbour->control2 : neighbour->control1;
    const POINT follows = shift ? old : MirrorControlPoint(d.node_type, old, node, point);
    if (first) d.previous_control2 = follows;
    else d.next_control1 = follows;
  }
  ReportPoint(manager, kStatusPosition, point);
  ReportPoint(manager, kStatusSize, Minus(point, d.start_position));
  ReportAngle(manager, AngleDegrees(node, point));
  ReportRulers(view, point, d.start_position);
}

void CCurveNodeEditor::PrepareSegmentDrag() {
  SegmentDrag& d = segment_drag_;
  d = SegmentDrag{};
  d.hit = gesture_.hit;
  d.kind = gesture_.segment_kind;
  d.t = gesture_.t;
  d.press = d.current = gesture_.segment_point;
  CNodePath& path = paths_[d.hit.path];
  NodeSegment& s = path.segments[d.hit.segment];
  // Bending turns the line into a Bezier in the path itself, as soon as the drag starts and not at
  // the release. Its handles stay hidden, and the kind becomes 2 so that DragSegment takes the
  // Bezier route.
  if (gesture_.bend && !s.IsBezier()) {
    POINT on_line = d.press;
    ToLine(s.start, s.end, d.press, on_line);
    s.kind = kNodeBezier;
    s.control1 = Third(s.start, s.end);
    s.control2 = Third(s.end, s.start);
    s.control1_shown = s.control2_shown = 0;
    d.kind = 2;
    if (!IsOnBezier(s.start, s.control1, s.control2, s.end, on_line, 1, &d.t, nullptr)) {
      // When no parameter is found on the curve, the fraction of the length stands in for it: 5
      // units into a line of 20 gives 0.25. A line of zero length would divide by zero, so it
      // takes the middle.
      const double length = Distance(s.start, s.end);
      d.t = length == 0 ? 0.5 : Distance(s.start, on_line) / length;
    }
  }
  // Saved after the possible conversion, so that each move starts from the Bezier form.
  d.saved = d.moved = s;
  const int32_t previous = path.Previous(d.hit.segment), next = path.Next(d.hit.segment);
  if (previous >= 0) {
    const NodeSegment& before = path.segments[previous];
    d.saved_previous_control2 = d.previous_control2 = before.control2;
    // The joint types are measured before anything moves, since DragSegment needs them to place
    // the neighbours' handles. A line counts with its far end in place of a control point.
    if (before.IsBezier()) d.start_type = NodeKind(before.control2, s.start, s.IsBezier() ? s.control1 : s.end);
  }
  if (next >= 0) {
    const NodeSegment& after = path.segments[next];
    d.saved_next_control1 = d.next_control1 = after.control1;
    if (after.IsBezier()) d.end_type = NodeKind(s.IsBezier() ? s.control2 : s.start, s.end, after.control1);
  }
}

// A line moves whole; a Bezier bends through the pointer.
void CCurveNodeEditor::DragSegment(POINT pointer, IOrvMapper* mapper, IOrvDocument* document, IOrvView* view,
                                   bool shift, IOrvUIManager* manager) {
  SegmentDrag& d = segment_drag_;
  const CNodePath& path = paths_[d.hit.path];
  d.current = Snapped(document, mapper, view, pointer);
  const POINT delta = Minus(d.current, d.press);
  ReportDrag(manager, view, d.press, d.current);
  const int32_t previous = path.Previous(d.hit.segment), next = path.Next(d.hit.segment);
  const bool previous_bezier = previous >= 0 && path.segments[previous].IsBezier();
  const bool next_bezier = next >= 0 && path.segments[next].IsBezier();
  // Each move is computed afresh from the saved state with the full displacement, so rounding does
  // not build up and returning to the press point restores the shape.
  d.moved = d.saved;
  d.previous_control2 = d.saved_previous_control2;
  d.next_control1 = d.saved_next_control1;
  if (d.kind == 1) {
    d.moved.start = Plus(d.saved.start, delta);
    d.moved.end = Plus(d.saved.end, delta);
    // A line's control points rest on its ends, so they have to move with them.
    d.moved.control1 = d.moved.start;
    d.moved.control2 = d.moved.end;
    if (!shift && previous_bezier) d.previous_control2 = Plus(d.saved_previous_control2, delta);
    if (!shift && next_bezier) d.next_control1 = Plus(d.saved_next_control1, delta);
    return;
  }
  // At the very ends of a Bezier the inner control points have no weight, so no change to them
  // could move the curve there; the segment stays as saved.
  if (d.t <= 0 || d.t >= 1) return;
  // Only the control points are handed over, so both ends of the segment stay fixed while it
  // bends.
  DragBezier(d.moved.control1, d.moved.control2, static_cast<float>(d.t), delta);
  if (shift) return;
  // The joint does not move, but the handle on this side does, so the neighbour's handle is set
  // again to keep the type found at the start.
  if (previous_bezier) {
    d.previous_control2 = MirrorControlPoint(d.start_type, d.saved_previous_control2, d.moved.start, d.moved.control1);
  }
  if (next_bezier) {
    d.next_control1 = MirrorControlPoint(d.end_type, d.saved_next_control1, d.moved.end, d.moved.control2);
  }
}

int CCurveNodeEditor::Release(uint32_t modifiers, IOrvUIManager* manager) {
  NodeGesture& g = gesture_;
  int result = g.press_result;
  if (g.band_running) {
    result = ReleaseBand((modifiers & kShiftBits) != 0, manager);
  } else if (g.node_dragging) {
    // The same test as in Drag, so the data filled there is the data committed here: the node
    // record for one node, the shared offset for several.
    if (total_selected_ == 1) CommitNodeDrag();
    else OffsetSelected(g.offset, false);
    result = 1;
  } else if (g.segment_dragging) {
    CommitSegmentDrag();
    result = 1;
  } else if (g.segment_pressed) {
    // A press on a segment without a drag is a click and selects the segment's start node.
    paths_[g.hit.path].SelectStart(g.hit.segment, true);
    result = 1;
  }
  // Only the flags go; positions remain until the next press. Without this, a move after the
  // release would carry on the finished gesture.
  g.band_armed = g.band_running = g.node_pressed = g.node_dragging = false;
  g.segment_pressed = g.segment_dragging = false;
  Normalise();
  UpdateCommandStates(manager);
  return result;
}

int CCurveNodeEditor::ReleaseBand(bool shift, IOrvUIManager* manager) {
  const POINT a = gesture_.band_start, b = gesture_.band_current;
  // Sorts the corners so that a band may be drawn in any direction: from (50,40) to (10,60) gives
  // left 10, top 40, right 50, bottom 60. Nodes lying exactly on an edge count as inside.
  RECT band{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (a.x == 0 && a.y == 0) band = {b.x, b.y, b.x, b.y};
  const auto inside = [&band](POINT p) {
    return p.x >= band.left && p.x <= band.right && p.y >= band.top && p.y <= band.bottom;
  };
  // Read before the selection is dropped. It matters when Shift was held at the press but not at
  // the release: the old selection goes now, and the result is 1 even if the band caught nothing.
  const bool cleared = !shift && total_selected_ > 0;
  if (!shift) DeselectAll();
  bool selected = false;
  for (CNodePath& path : paths_) {
    for (int32_t i = 0; i < path.Count(); ++i) {
      if (inside(path.segments[i].start)) {
        path.SelectStart(i, true);
        selected = true;
      }
      // Ends are tested as well as starts, because the last node of an open sub-path is not the
      // start of any segment. Inner joints are met twice, which only sets them again.
      if (inside(path.segments[i].end)) {
        path.SelectEnd(i, true);
        selected = true;
      }
    }
  }
  Invoke(manager, GUID_UIDocument, kStatusSelection, 1);
  return selected || cleared ? 1 : 0;
}

void CCurveNodeEditor::CommitNodeDrag() {
  const NodeDrag& d = node_drag_;
  CNodePath& path = paths_[d.hit.path];
  const int32_t i = d.hit.segment;
  const int32_t previous = path.Previous(i), next = path.Next(i);
  NodeSegment& s = path.segments[i];
  const bool bezier = s.IsBezier();
  if (bezier) {
    s.control1 = d.control1;
    s.control2 = d.control2;
  }
  if (previous >= 0 && path.segments[previous].IsBezier()) path.segments[previous].control2 = d.previous_control2;
  if (next >= 0 && path.segments[next].IsBezier()) path.segments[next].control1 = d.next_control1;
  // A joint is stored in both segments that meet there, so both copies take the new point;
  // otherwise the curve would come apart. A dragged control point leaves the ends alone.
  if (d.hit.part == kPartStart) {
    s.start = d.point;
    if (previous >= 0) path.segments[previous].end = d.point;
  } else if (d.hit.part == kPartEnd) {
    s.end = d.point;
    if (next >= 0) path.segments[next].start = d.point;
  }
  if (!bezier) {
    s.control1 = s.start;
    s.control2 = s.end;
  }
  const bool on_node = d.hit.part == kPartStart || d.hit.part == kPartEnd;
  // The closing applies only to a node drag, as a control point may happen to lie on the candidate
  // too.
  if (on_node && d.close_allowed && d.point == d.close_candidate) {
    const bool end_drag = d.hit.part == kPartEnd;
    // Must precede the selection call: only in a closed sub-path do the first and last segment
    // count as neighbours, so that selecting one side of the new joint also selects the other.
    path.closed = 1;
    if (end_drag) path.SelectStart(0, true);
    else path.SelectEnd(path.Count() - 1, true);
  } else if (on_node && d.joining) {
    JoinDragged();
  }
  Normalise();
}

// Takes the other sub-path's segments onto the dragged end, its hit end meeting the node.
void CCurveNodeEditor::JoinDragged() {
  const NodeDrag& d = node_drag_;
  // Works on a copy, so the other sub-path stays intact in the list until its segments have been
  // taken over.
  CNodePath other = paths_[d.join.path];
  // The copy is reversed when two like ends meet, end to end or start to start. An end dragged
  // onto a start, or a start onto an end, already runs the right way.
  const bool end_drag = d.hit.part == kPartEnd;
  // After an end its first node must come first; before a start its last node must come last.
  if ((d.join.part == kPartStart) != end_drag) other.Reverse();
  auto& segments = paths_[d.hit.path].segments;
  // The nodes taken over come in unselected, so they do not add to the dragged node's selection.
  for (NodeSegment& s : other.segments) s.start_selected = s.end_selected = 0;
  if (end_drag) {
    segments.insert(segments.end(), other.segments.begin(), other.segments.end());
  } else {
    segments.insert(segments.begin(), other.segments.begin(), other.segments.end());
  }
  // Removal comes last, because it can shift the sub-path indices; neither the stored hit nor the
  // segments reference should be used after it.
  RemovePath(d.join.path);
}

void CCurveNodeEditor::CommitSegmentDrag() {
  const SegmentDrag& d = segment_drag_;
  CNodePath& path = paths_[d.hit.path];
  const int32_t previous = path.Previous(d.hit.segment), next = path.Next(d.hit.segment);
  NodeSegment& s = path.segments[d.hit.segment];
  const NodeSegment moved = d.moved;
  // Only kind and geometry are copied back. The saved segment also holds selection and drawing
  // flags from the start of the drag, which must not overwrite the current ones.
  s.kind = moved.kind;
  s.start = moved.start;
  s.control1 = moved.control1;
  s.control2 = moved.control2;
  s.end = moved.end;
  // The neighbours are pulled along so that the joints stay closed. A Bezier neighbour takes its
  // prepared handle, while a line neighbour keeps its control point on the shared node.
  if (previous >= 0) {
    NodeSegment& before = path.segments[previous];
    before.end = s.start;
    before.control2 = before.IsBezier() ? d.previous_control2 : s.start;
  }
  if (next >= 0) {
    NodeSegment& after = path.segments[next];
    after.start = s.end;
    after.control1 = after.IsBezier() ? d.next_control1 : s.end;
  }
  if (!s.start_selected) path.SelectStart(d.hit.segment, true);
  Normalise();
}
