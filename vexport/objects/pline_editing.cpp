// SPDX-License-Identifier: GPL-3.0-or-later
// A path made and edited with the mouse: segments added by press, drag and release with a
// rubber band, nodes and control points dragged with their neighbours, ends that close the
// path or take another path in. Every feedback is drawn in NOT-XOR, so drawing it again takes
// it away.
#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/node.h"
#include "vexport/model/node_helpers.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/pline.h"
#include "vexport/view/mapper.h"
#include "vexport/view/primitives.h"

namespace vexport {
namespace {

using namespace objects;

// Values of create_mode_, where 0 means that no segment is being made. kFirstSegment is the value
// the code tests for by itself: with it the release appends the start node too, and the end is not
// snapped to the closing point.
constexpr int32_t kFirstSegment = 1;
constexpr int32_t kAfterLine = 2;
constexpr int32_t kAfterCurve = 5;
// Both tolerances are in screen units. kHitPixels serves twice: to find an entry under the mouse,
// and as the distance the mouse must leave before a press on an entry counts as a drag.
constexpr int32_t kHitPixels = 3;
constexpr int32_t kSnapPixels = 5;

POINT Screen(const view::CMapper* mapper, POINT p) {
  POINT s{};
  mapper->DBtoVWArray(&p, 1, &s, 0, 0, 0, 0);
  return s;
}

// Both points are mapped before they are compared, so the tolerance is the same on screen at every
// zoom.
bool NearOnScreen(const view::CMapper* mapper, POINT a, POINT b, int32_t pixels) {
  return geoIsNear(Screen(mapper, a), Screen(mapper, b), pixels) != 0;
}

POINT PointOf(CNode* node) { return PLineNodeOf(node)->Point(); }

// The status texts of a point reached from a reference: position, offset and direction.
void ShowStatus(CKWDoc* document, const view::CMapper* mapper, POINT point, POINT reference) {
  // Only a screen mapper can give these texts. A null document also ends the call quietly, which
  // JoinAtEnd uses to move the dragged end without touching the status.
  const auto* screen = dynamic_cast<const view::CScrMapper*>(mapper);
  if (document == nullptr || screen == nullptr) return;
  const POINT at = Screen(mapper, point);
  document->ShowPosition(at.x, at.y, screen, 0);
  document->ShowDistance(screen->absDBtoVWx(point.x - reference.x), screen->absDBtoVWy(point.y - reference.y), screen,
                         0);
  document->ShowAngle(geoGetAngle(reference, point), 0);
}

void ClearStatus(CKWDoc* document, const view::CMapper* mapper) {
  const auto* screen = dynamic_cast<const view::CScrMapper*>(mapper);
  if (document == nullptr || screen == nullptr) return;
  document->ShowPosition(0, 0, screen, 1);
  document->ShowDistance(0, 0, screen, 1);
  document->ShowAngle(0, 1);
}

}  // namespace

// Mode 0 keeps CreateMouseMove, CreateMouseUp and DrawTrack idle until CreateMouseDown has chosen
// a mode and set both ends of the segment.
void CPLine::BeginTrack(HWND window, const view::CMapper* mapper) {
  CKWObject::BeginTrack(window, mapper);
  create_mode_ = 0;
  close_snap_ = 0;
}

void CPLine::EndTrack() {
  CKWObject::EndTrack();
  create_mode_ = 0;
}

void CPLine::ResetCreate() {
  CKWObject::ResetCreate();
  current_ = nodes_->GetFirst();
  UpdateCurrentNodeFlags();
}

// The drag entries hold plain node pointers, so they are dropped before the base class undoes the
// creation.
void CPLine::CancelCreate() {
  drag_.clear();
  CKWObject::CancelCreate();
}

POINT CPLine::SegmentEnd(POINT point, UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page) {
  POINT end{};
  // The constraint comes first and the closing snap second, so the snap wins: an end within
  // kSnapPixels of close_target_ takes exactly its coordinates, even when Ctrl has bent the
  // direction.
  geoConstrainPoint(segment_start_, &end, point, (keys & MK_CONTROL) != 0 ? 1 : 0, document, mapper, page);
  if (create_mode_ != kFirstSegment && close_snap_ != 0 && NearOnScreen(mapper, end, close_target_, kSnapPixels))
    end = close_target_;
  return end;
}

void CPLine::CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                             CNode* page) {
  const POINT snapped = SnapPoint(point, document, mapper, page);
  CKWObject::CreateMouseDown(keys, point, window, mapper, document, page);
  close_snap_ = 0;
  // On an empty path the press itself is the start, and the segment has no length yet. Otherwise
  // the segment leaves from the last node, and the rubber band runs from there to the press at
  // once.
  const CPLineNode* last = GetLastNode();
  if (last == nullptr) {
    create_mode_ = kFirstSegment;
    segment_start_ = segment_end_ = snapped;
  } else {
    create_mode_ = last->in == kNodeCurveEnd ? kAfterCurve : kAfterLine;
    segment_start_ = last->Point();
    segment_end_ = snapped;
    // Whether the path may close is decided here, once for the whole drag; the target is the
    // path's first point.
    close_snap_ = CanClose() ? 1 : 0;
    GetEndPoints(&close_target_, nullptr);
  }
  // The qualified name is needed: the base class's current_ is a point, while this class's own
  // current_ is the current node.
  CKWObject::current_ = start_ = previous_ = segment_end_;
  DrawTrack(TrackDC(), TrackMapper(), 0);
}

void CPLine::CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                             CNode* page) {
  CKWObject::CreateMouseMove(keys, point, window, mapper, document, page);
  // Without a press create_mode_ is still 0, and the move must leave the band alone.
  if (create_mode_ == 0 || !BeginTrackMove(point)) return;
  segment_end_ = SegmentEnd(point, keys, document, mapper, page);
  ShowStatus(document, mapper, segment_end_, segment_start_);
  DrawTrack(TrackDC(), TrackMapper(), 0);
}

void CPLine::CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                           CNode* page) {
  if (!ButtonDown() || create_mode_ == 0) return;
  CKWObject::CreateMouseUp(keys, point, window, mapper, document, page);
  // This draw still uses the old segment_end_ and so removes the band on screen. It has to come
  // before the end is worked out again, or the old line would stay behind.
  DrawTrack(TrackDC(), TrackMapper(), 0);
  segment_end_ = SegmentEnd(point, keys, document, mapper, page);
  // A drag from A to B on an empty path gives A (in kNodeEnd, out kNodeLine) and B (in kNodeLine,
  // out kNodeEnd). A next drag to C only turns B's out into kNodeLine and appends C, so the list
  // keeps one entry for each shared node.
  if (create_mode_ == kFirstSegment) {
    AppendNode(segment_start_, kNodeEnd, kNodeLine);
  } else {
    ListLock lock(nodes_, true);
    PLineNodeOf(nodes_->GetLast())->out = kNodeLine;
  }
  AppendNode(segment_end_, kNodeLine, kNodeEnd);
  // The accumulated area is just the new segment, widened for the styles, and not the whole path.
  accumulated_ = tagBOUNDRECT{};
  accumulated_.AddPoint(&segment_start_);
  accumulated_.AddPoint(&segment_end_);
  ExtendBoundsByStyles(&accumulated_, true, true);
  // The stored bounds and outline belong to the path without the new nodes and must not be used
  // again.
  InvalidateBounds();
  FreeOutline();
  SetTrackFinished();
  ClearStatus(document, mapper);
  UpdateClosed();
  // UpdateClosed has to run first, since IsClosed is asked here. The path is marked as closed only
  // if closing was allowed at the press; the accumulated area then becomes that of the whole path.
  if (close_snap_ != 0 && IsClosed()) {
    closed_path_ = 1;
    ComputeBounds();
    GetBoundingRect(&accumulated_);
  }
  close_snap_ = 0;
}

void CPLine::DrawTrack(HDC dc, const view::CMapper* mapper, int32_t) {
  if (dc == nullptr || mapper == nullptr || create_mode_ == 0) return;
  const POINT a = Screen(mapper, segment_start_);
  const POINT b = Screen(mapper, segment_end_);
  view::DrawPointMark(dc, a, 2);
  view::DrawPointMark(dc, b, 2);
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

// Collects what moves when an entry is dragged, with the entry itself in front, where UpdateDrag,
// JoinAtEnd and EditMouseUp expect it. A follower with a pivot is reflected at that node; one
// without keeps its offset from the dragged entry. It also sets current_ and, for an end that may
// close the path, close_target_.
std::vector<CPLine::DragPoint> CPLine::DragPoints(CNode* hit, bool* can_close, CNode** reference) {
  std::vector<DragPoint> points{{hit, PointOf(hit), PointOf(hit), nullptr}};
  auto follow = [&](CNode* node, CNode* pivot) {
    if (node != nullptr) points.push_back({node, PointOf(node), PointOf(node), pivot});
  };
  CNode* first = nodes_->GetFirst();
  CNode* last = nodes_->GetLast();
  // A closed path stores its meeting point twice, as first and as last entry. The flag alone is
  // not enough: both entries must also have the same coordinates.
  const bool closed = closed_path_ != 0 && srvGetCount(nodes_) > 2 && PointOf(first).x == PointOf(last).x &&
                      PointOf(first).y == PointOf(last).y;
  const CPLineNode* entry = PLineNodeOf(hit);
  *can_close = false;
  // A curve takes four entries in a row: its start node, a control point with in kNodeCurve, one
  // with in kNodeControl2, and the end node with in kNodeCurveEnd. The neighbours read below rely
  // on this order.
  if (entry->in == kNodeCurve) {
    // A first control point: the curve leaves from the node before it.
    CNode* start = nodeGetPrev(hit);
    *reference = start;
    current_ = start;
    // The control point on the other side of the node follows as a mirror image. At the start of a
    // closed path that side is found before the last entry.
    if (PLineNodeOf(start)->in == kNodeCurveEnd) follow(nodeGetPrev(start), start);
    else if (closed && start == first && PLineNodeOf(last)->in == kNodeCurveEnd) follow(nodeGetPrev(last), start);
    return points;
  }
  // A second control point belongs to the node after it, so its mirror partner is the first
  // control point of the next curve; at the end of a closed path that is the one after the first
  // entry.
  if (entry->in == kNodeControl2) {
    CNode* end = nodeGetNext(hit);
    *reference = end;
    current_ = end;
    if (PLineNodeOf(end)->out == kNodeCurve) follow(nodeGetNext(end), end);
    else if (closed && end == last && PLineNodeOf(first)->out == kNodeCurve) follow(nodeGetNext(first), end);
    return points;
  }
  // A node proper was hit. Its reference is the node or control point before it, or the one after
  // it for the first entry.
  current_ = hit;
  *reference = nodeGetPrev(hit) != nullptr ? nodeGetPrev(hit) : nodeGetNext(hit);
  // The control points beside the node go along with it, so the curve keeps its shape near the
  // node.
  if (entry->in == kNodeCurveEnd) follow(nodeGetPrev(hit), nullptr);
  if (entry->out == kNodeCurve) follow(nodeGetNext(hit), nullptr);
  // Only the first entry needs this case: NodeUnder searches from the front and meets it before
  // the last one at the same place. Both must move, or the path would come apart.
  if (closed && hit == first) {
    follow(last, nullptr);
    if (PLineNodeOf(last)->in == kNodeCurveEnd) follow(nodeGetPrev(last), nullptr);
  }
  *can_close = !closed && closed_path_ == 0 && srvGetCount(nodes_) > 2 && (hit == first || hit == last);
  if (*can_close) close_target_ = PointOf(hit == first ? last : first);
  return points;
}

// Changes only the drag entries; the nodes keep their old places until EditMouseUp writes them.
// drag_ must not be empty.
void CPLine::UpdateDrag(POINT point, UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page) {
  DragPoint& dragged = drag_.front();
  // True when a follower moves along by offset, such as a node's control point or the second entry
  // of a closed path's meeting point. The point is then only snapped, and Ctrl has no effect.
  const bool by_curve =
      std::any_of(drag_.begin() + 1, drag_.end(), [](const DragPoint& p) { return p.pivot == nullptr; });
  const POINT reference = drag_reference_ != nullptr ? PointOf(drag_reference_) : dragged.start;
  POINT p{};
  if (by_curve) p = SnapPoint(point, document, mapper, page);
  else geoConstrainPoint(reference, &p, point, (keys & MK_CONTROL) != 0 ? 1 : 0, document, mapper, page);
  // Taking over the target's exact coordinates lets EditMouseUp recognise the closing by plain
  // equality.
  if (close_snap_ != 0 && NearOnScreen(mapper, p, close_target_, kSnapPixels)) p = close_target_;
  dragged.now = p;
  // Shift leaves the followers at their start. Without it and without a pivot they move by the
  // same offset: if the dragged entry goes from (0, 0) to (5, -2), a follower at (10, 10) goes to
  // (15, 8).
  for (auto it = drag_.begin() + 1; it != drag_.end(); ++it) {
    if ((keys & MK_SHIFT) != 0) it->now = it->start;
    else if (it->pivot != nullptr) it->now = geoReflectPointValue(p, PointOf(it->pivot));
    else it->now = {it->start.x + p.x - dragged.start.x, it->start.y + p.y - dragged.start.y};
  }
  ShowStatus(document, mapper, p, by_curve ? dragged.start : reference);
}

// Control points are found as well as nodes. Where several lie within reach, the first in list
// order is taken, not the nearest.
CNode* CPLine::NodeUnder(POINT point, const view::CMapper* mapper) {
  ListLock lock(nodes_, false);
  for (CNode* node = nodes_->GetFirst(); node != nullptr; node = nodeGetNext(node))
    if (NearOnScreen(mapper, PointOf(node), point, kHitPixels)) return node;
  return nullptr;
}

int32_t CPLine::EditMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc*, CNode*) {
  UpdateKeys(keys);
  close_snap_ = moved_ = 0;
  drag_.clear();
  if (mapper == nullptr) return 0;
  // Kept in screen units, because EditMouseMove measures the way from the press on screen.
  click_ = Screen(mapper, point);
  CNode* hit = NodeUnder(point, mapper);
  if (hit == nullptr) {
    current_ = nullptr;
    return 0;
  }
  bool can_close = false;
  // DragPoints also sets current_, so the flags of the current node are refreshed only after it.
  drag_ = DragPoints(hit, &can_close, &drag_reference_);
  close_snap_ = can_close ? 1 : 0;
  UpdateCurrentNodeFlags();
  StartHandleDrag(window, mapper, point);
  return 1;
}

void CPLine::EditMouseMove(UINT keys, POINT point, HWND, const view::CMapper* mapper, CKWDoc* document, CNode* page) {
  UpdateKeys(keys);
  if (!IsDragging() || drag_.empty()) {
    // Over a node or control point the cross, elsewhere none.
    if (mapper != nullptr) ChooseCursor(NodeUnder(point, mapper) != nullptr ? 1 : 0, 0);
    return;
  }
  // Once the drag has begun, the feedback of the last move is on screen and must be drawn again
  // with its old values before UpdateDrag changes them. On the first real move there is nothing to
  // remove yet, and a shift within kHitPixels still counts as a click.
  if (moved_ != 0) {
    DrawHandles(DragDC(), mapper, 1);
  } else {
    if (geoIsNear(Screen(mapper, point), click_, kHitPixels) != 0) return;
    moved_ = 1;
  }
  UpdateDrag(point, keys, document, mapper, page);
  DrawHandles(DragDC(), mapper, 1);
}

bool CPLine::JoinAtEnd(UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page) {
  CNode* dragged = drag_.front().node;
  // close_snap_ is set only for an end of an open path, so the dragged entry is the first or the
  // last, and having no entry before it means the first.
  const bool at_start = nodeGetPrev(dragged) == nullptr;
  if (document == nullptr || !AutoJoin() || close_snap_ == 0) return false;
  int32_t end = 0;
  CObjBase* found = nullptr;
  CNode* layer = nullptr;
  CNode* node = document->FindLineEnd(drag_.front().now, page, mapper, &end, &found, &layer);
  auto* other = dynamic_cast<CPLine*>(found);
  // The path's own other end is not a join; EditMouseUp treats that as closing.
  if (node == nullptr || other == nullptr || other == this) return false;
  POINT first{}, last{};
  other->GetEndPoints(&first, &last);
  // Puts the dragged end on the chosen end of the other path. Ctrl is masked out, as the
  // constraint could pull the point off that end again.
  UpdateDrag(end != 0 ? first : last, keys & ~static_cast<UINT>(MK_CONTROL), nullptr, mapper, nullptr);
  other->AbsorbLine(this, at_start ? 1 : 0, end, 1);
  // The found node is deleted only after the last use of the other path.
  document->DeleteObject(node, nullptr, page);
  closed_path_ = 0;
  return true;
}

void CPLine::EditMouseUp(UINT keys, POINT point, HWND, const view::CMapper* mapper, CKWDoc* document, CNode* page) {
  UpdateKeys(keys);
  if (!IsDragging()) return;
  if (moved_ != 0 && !drag_.empty()) {
    // Takes away the last feedback while drag_ still holds the values it was drawn with.
    DrawHandles(DragDC(), mapper, 1);
    UpdateDrag(point, keys, document, mapper, page);
    const bool joined = JoinAtEnd(keys, document, mapper, page);
    if (!joined && close_snap_ != 0 && drag_.front().now.x == close_target_.x &&
        drag_.front().now.y == close_target_.y) {
      closed_path_ = 1;
      closed_ = 1;
    }
    // The one place where the drag values reach the nodes. Until here a drag has changed only
    // drag_, and a plain click changes no coordinates at all.
    ListLock lock(nodes_, true);
    for (const DragPoint& moved : drag_) {
      CPLineNode* entry = PLineNodeOf(moved.node);
      entry->x = moved.now.x;
      entry->y = moved.now.y;
    }
  }
  EndHandleDrag();
  // A press and release without a real move leaves no change to keep.
  if (moved_ == 0) ForgetChange();
  drag_.clear();
  UpdateClosed();
  UpdateCurrentNodeFlags();
  ClearStatus(document, mapper);
}

// With flag 0 this draws the marks and handles of the path at rest, otherwise the feedback of a
// drag. A second call with the same state erases the first, so drag_ and current_ must not change
// between the two.
void CPLine::DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) {
  if (dc == nullptr || mapper == nullptr) return;
  const int previous = SetROP2(dc, R2_NOTXORPEN);
  HPEN pen = CreatePen(PS_DOT, 0, RGB(0, 0, 0xFF));
  ListLock lock(nodes_, false);
  // The present value of an entry: its drag value while it is dragged.
  auto at = [&](CNode* node) {
    for (const DragPoint& p : drag_)
      if (p.node == node) return Screen(mapper, p.now);
    return Screen(mapper, PointOf(node));
  };
  auto moved = [&](CNode* node) {
    return std::any_of(drag_.begin(), drag_.end(), [&](const DragPoint& p) { return p.node == node; });
  };
  auto handle = [&](POINT node, POINT control) {
    // The dotted pen is selected just for the line, so the mark is drawn with the pen of the
    // device context, and the dotted pen is free to be deleted at the end.
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, node.x, node.y, nullptr);
    LineTo(dc, control.x, control.y);
    SelectObject(dc, old);
    view::DrawPointMark(dc, control, 3);
  };
  if (flag == 0 && current_ == nullptr) current_ = nodes_->GetFirst();
  CNode* first = nodes_->GetFirst();
  CNode* last = nodes_->GetLast();
  for (CNode* node = first; node != nullptr; node = nodeGetNext(node)) {
    const CPLineNode* entry = PLineNodeOf(node);
    // Control points have no turn of their own; they are reached from the node their curve starts
    // at.
    if (entry->in == kNodeCurve || entry->in == kNodeControl2) continue;
    CNode* c1 = entry->out == kNodeCurve ? nodeGetNext(node) : nullptr;
    CNode* c2 = c1 != nullptr ? nodeGetNext(c1) : nullptr;
    // The end of the segment that leaves this node: three entries on for a curve, the next one for
    // a line, null when nothing follows.
    CNode* end = c2 != nullptr ? nodeGetNext(c2) : entry->out == kNodeLine ? nodeGetNext(node) : nullptr;
    if (flag != 0) {
      // The feedback: every segment one of whose points is dragged, and the dragged node's mark.
      if (end != nullptr && (moved(node) || moved(end) || (c1 != nullptr && (moved(c1) || moved(c2))))) {
        if (c1 != nullptr) {
          view::DrawBezierPreview(dc, at(node), at(c1), at(c2), at(end));
          handle(at(node), at(c1));
          handle(at(end), at(c2));
        } else {
          MoveToEx(dc, at(node).x, at(node).y, nullptr);
          LineTo(dc, at(end).x, at(end).y);
        }
      }
      continue;
    }
    const bool current = node == current_;
    const bool is_end = node == first || node == last;
    // The two entries at a closed path's meeting point would draw their marks on top of each other
    // and cancel out. So one is left out: the first if the last is current, otherwise the last.
    const bool skipped = closed_ != 0 && ((node == last && current_ != last) || (node == first && current_ == last));
    if (!skipped) {
      // Ends of an open path get marks 4 and 5, other nodes 0 and 1; the higher of each pair is
      // the current node.
      const int32_t kind = is_end && closed_path_ == 0 ? (current ? 5 : 4) : (current ? 1 : 0);
      view::DrawPointMark(dc, at(node), kind);
    }
    if (c1 != nullptr && end != nullptr) {
      handle(at(node), at(c1));
      handle(at(end), at(c2));
    }
  }
  if (flag != 0 && !drag_.empty()) view::DrawPointMark(dc, at(drag_.front().node), 0);
  DeleteObject(pen);
  SetROP2(dc, previous);
}

}  // namespace vexport
