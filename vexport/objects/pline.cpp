// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/pline.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "vexport/model/node.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/objects/curve_record.h"
#include "vexport/objects/curves.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/pline_undo.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {
// The initializer makes the registration run during static initialization; the constant only gives
// it a place to stand. The factory returns null when memory runs out.
const bool kRegistered = RegisterObjectClass(kTypePLine, []() -> CObjBase* { return new (std::nothrow) CPLine(); });
const bool kNodeRegistered =
    RegisterObjectClass(kTypePLineNode, []() -> CObjBase* { return new (std::nothrow) CPLineNode(); });

// Points a curve segment adds to the outline before its end node's own turn.
constexpr int32_t kCurvePoints = 30;

// A path node's object inside its list node, one heap block for both: the list node holds the
// object's reference and the object goes with it, rather than being deleted on its own.
class CPLineListNode : public CObjBaseNode {
 public:
  // The node object is a member, so it is fully built before the body hands its address to the
  // list node.
  CPLineListNode(POINT point, int32_t in_kind, int32_t out_kind) : node_(point, in_kind, out_kind) {
    SetData(&node_);
  }
  // This body runs before the base destructor, so the base no longer sees a pointer to the
  // embedded object, which was never allocated by itself. The comparison leaves alone an object
  // that has been set in its place since.
  ~CPLineListNode() override {
    if (Data() == &node_) SetData(nullptr);
  }

 private:
  CPLineNode node_;
};

CNode* NewNode(POINT point, int32_t in_kind, int32_t out_kind) {
  return new (std::nothrow) CPLineListNode(point, in_kind, out_kind);
}

// The node `steps` on from `node` (null past the end).
CNode* Forward(CNode* node, int32_t steps) {
  // Zero steps give the node itself, and running off the end gives null.
  for (; node != nullptr && steps > 0; --steps) node = nodeGetNext(node);
  return node;
}

}  // namespace

using namespace objects;

// Applying it twice gives the kind back. Callers also exchange a node's two kinds: a first control
// with in 2 and out 3 becomes in 3 and out 4, which is a second control.
int32_t MirrorKind(int32_t kind) {
  if (kind == kNodeCurve) return kNodeCurveEnd;
  if (kind == kNodeCurveEnd) return kNodeCurve;
  return kind;
}

// Null when the list node's object is of another class.
CPLineNode* PLineNodeOf(CNode* node) { return dynamic_cast<CPLineNode*>(nodeGetObject(node)); }

int32_t CPLineNode::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  // The order x, y, in, out is the one Save writes. The four integers make the 16 bytes by which
  // CPLine::Load checks its node count, so the three must change together.
  int32_t fields[4];
  if (stream->Read(fields, sizeof fields) == 0) return kErrLoadFailed;
  x = fields[0];
  y = fields[1];
  in = fields[2];
  out = fields[3];
  return 0;
}

int32_t CPLineNode::Save(CStream* stream, SaveContext*) {
  stream->WriteInt(x).WriteInt(y).WriteInt(in).WriteInt(out);
  return 0;
}

CPLine::CPLine() : nodes_(srvCreate(0)) {}

// The line gives up its own reference to the list instead of deleting it.
CPLine::~CPLine() {
  if (nodes_ != nullptr) nodes_->Release();
}

uint32_t CPLine::GetNodeCount() {
  ListLock lock(nodes_, false);
  return srvGetCount(nodes_);
}

CPLineNode* CPLine::GetFirstNode() {
  ListLock lock(nodes_, false);
  return PLineNodeOf(nodes_->GetFirst());
}

CPLineNode* CPLine::GetLastNode() {
  ListLock lock(nodes_, false);
  return PLineNodeOf(nodes_->GetLast());
}

// Either pointer may be null. On an empty list the targets keep their values, so a caller has to
// set them beforehand.
void CPLine::GetEndPoints(POINT* first, POINT* last) {
  ListLock lock(nodes_, false);
  const CPLineNode* head = PLineNodeOf(nodes_->GetFirst());
  const CPLineNode* tail = PLineNodeOf(nodes_->GetLast());
  if (first != nullptr && head != nullptr) *first = head->Point();
  if (last != nullptr && tail != nullptr) *last = tail->Point();
}

void CPLine::AppendNode(POINT point, int32_t in_kind, int32_t out_kind) {
  {
    // The inner scope gives the write lock back before UpdateClosed takes its read lock on the
    // same list.
    ListLock lock(nodes_, true);
    if (CNode* node = NewNode(point, in_kind, out_kind)) srvAddToEnd(nodes_, node);
  }
  SetValid(true);
  UpdateClosed();
}

// Closed here means three nodes or more with the last on the first's point, as in (0,0), (10,0),
// (0,0). The closed-path flag is only ever cleared here, never set: a path that merely returns to
// its start does not become a closed path by that.
void CPLine::UpdateClosed() {
  ListLock lock(nodes_, false);
  const CPLineNode* head = PLineNodeOf(nodes_->GetFirst());
  const CPLineNode* tail = PLineNodeOf(nodes_->GetLast());
  // The count is tested first, so the ends are not looked at on an empty list.
  if (srvGetCount(nodes_) >= 3 && head->x == tail->x && head->y == tail->y) {
    closed_ = 1;
    return;
  }
  closed_ = 0;
  closed_path_ = 0;
}

bool CPLine::CanClose() { return GetNodeCount() >= 3 && closed_ == 0; }

int32_t CPLine::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject::Save(stream, context)) return result;
  ListLock lock(nodes_, false);
  stream->WriteInt(static_cast<int32_t>(srvGetCount(nodes_)));
  for (CNode* node = nodes_->GetFirst(); node != nullptr; node = nodeGetNext(node)) PLineNodeOf(node)->Save(stream, context);
  // Only the closed-path flag is stored, after the nodes; the plain closed flag is worked out
  // again from the end points on loading.
  stream->WriteInt(closed_path_);
  return 0;
}

int32_t CPLine::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject::Load(stream, context)) return result;
  int32_t count = 0;
  if (stream->Read(&count, sizeof count) == 0 || count < 0) return kErrLoadFailed;
  // Each node takes 16 bytes: a count beyond what is left is damage, not a long path.
  if (static_cast<uint32_t>(count) > stream->BytesLeft() / 16) return kErrLoadFailed;
  // An empty list (a new polyline's) takes the nodes as it is.
  if (nodes_ == nullptr || srvGetCount(nodes_) != 0) ReplaceNodes(srvCreate(0));
  {
    // One write lock for the whole list.
    ListLock lock(nodes_, true);
    for (int32_t i = 0; i < count; ++i) {
      CPLineNode node;
      // A failed read returns with the nodes read so far in the list, before the line is marked
      // valid at the end.
      if (node.Load(stream, context) != 0) return kErrLoadFailed;
      if (CNode* added = NewNode(node.Point(), node.in, node.out)) nodes_->Attach(added, nodes_->OwnLast());
    }
  }
  // This has to come before the closed-path flag is set, as it clears that flag for open ends and
  // yields the value the older form falls back on.
  UpdateClosed();
  // Version 0, or no context, means that the stream holds no closed-path flag: a path whose ends
  // meet then counts as a closed path.
  if (context != nullptr && context->version != 0) {
    int32_t closed_path = 0;
    if (stream->Read(&closed_path, sizeof closed_path) == 0) return kErrLoadFailed;
    closed_path_ = closed_path;
  } else {
    closed_path_ = closed_;
  }
  SetValid(true);
  return 0;
}

int32_t CPLine::IsDegenerate() {
  ListLock lock(nodes_, false);
  const uint32_t count = srvGetCount(nodes_);
  if (count > 2) return 0;
  // An empty list counts as degenerate too, which Export relies on when it takes the last code.
  if (count < 2) return 1;
  const CPLineNode* head = PLineNodeOf(nodes_->GetFirst());
  const CPLineNode* tail = PLineNodeOf(nodes_->GetLast());
  return head->x == tail->x && head->y == tail->y && head->out != kNodeCurve ? 1 : 0;
}

int32_t CPLine::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (!IsExportable(false) || IsDegenerate() != 0) return 1;
  ListLock lock(nodes_, false);
  std::vector<POINT> points;
  std::vector<uint32_t> codes;
  for (CNode* node = nodes_->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
    const CPLineNode* n = PLineNodeOf(node);
    // Positions are sent relative to the origin: a node at (120,80) with the origin at (100,50)
    // goes out as (20,30).
    points.push_back(POINT{n->x - origin->x, n->y - origin->y});
    codes.push_back(n->out == kNodeEnd ? kCurveCodeEnd : static_cast<uint32_t>(n->out));
  }
  // The last node ends the record whatever out-kind it holds.
  codes.back() = kCurveCodeEnd;
  CurveRecord record(points, codes);
  ExportStyleRefs(core, style_map, record.Header(), 0);
  record.Send(core, style_map);
  return 0;
}

uint32_t CPLine::CountTypes(tagTYPECOUNTS* counts) { return CKWObject::CountTypes(counts); }

void CPLine::ComputeOutline() {
  if (!IsValid() || OutlineComputed()) return;
  ListLock lock(nodes_, false);
  std::vector<POINT> outline;
  for (CNode* node = nodes_->GetFirst(); node != nullptr;) {
    const CPLineNode* n = PLineNodeOf(node);
    if (n->out == kNodeCurve) {
      // A curve spans four nodes: this one, two controls and its end. The walk jumps straight to
      // the end, so the controls never become outline points.
      CNode* end = Forward(node, 3);
      if (end == nullptr) break;  // a curve without its three nodes ends the outline
      const CPLineNode* c1 = PLineNodeOf(nodeGetNext(node));
      const CPLineNode* c2 = PLineNodeOf(Forward(node, 2));
      const CPLineNode* e = PLineNodeOf(end);
      POINT flat[31];
      geoFlattenBezier(flat, n->x, n->y, c1->x, c1->y, c2->x, c2->y, e->x, e->y);
      // The 31st point is left to the end node, which adds it as a plain point or starts the next
      // curve with it. One curve of four nodes thus gives 30 + 1 = 31 points, and a closed ellipse
      // of 13 nodes gives 4 * 30 + 1 = 121.
      outline.insert(outline.end(), flat, flat + kCurvePoints);
      node = end;
      continue;
    }
    outline.push_back(n->Point());
    // An end kind stops the outline even if further nodes follow in the list.
    if (n->out == kNodeEnd) break;
    node = nodeGetNext(node);
  }
  SetOutline(std::move(outline));
}

void CPLine::ComputeBounds() {
  if (!IsValid() || BoundsComputed()) return;
  CKWObject::ComputeBounds();
  {
    ListLock lock(nodes_, false);
    for (CNode* node = nodes_->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
      const POINT p = PLineNodeOf(node)->Point();
      // Control points count as well, so the box can be larger than the curve that is drawn.
      Geometry().AddPoint(&p);
    }
  }
  if (TakeBlendGroupBounds()) return;
  Bounds() = Geometry();
  // With the suppression on, the bounds stay exactly the box of the nodes.
  if (frame_update_suppressed_ == 0) ExtendBoundsByStyles(&Bounds(), true, true);
}

void CPLine::Select(int32_t on, tagSELECTINFO* selection) {
  CKWObject::Select(on, selection);
  // Switching off adds nothing to the counts and takes nothing from them.
  if (on == 0 || selection == nullptr) return;
  ++selection->shapes.polylines;
  if (GetNodeCount() != 2) return;
  // A line of just two nodes also reports its ends; with several such lines, the last one selected
  // leaves its points here.
  selection->single_segment = 1;
  GetEndPoints(&selection->segment_start, &selection->segment_end);
}

// ComputeBounds and ComputeOutline return early while their results are marked as computed, so a
// change of the nodes has to drop both.
void CPLine::NodesChanged() {
  InvalidateBounds();
  FreeOutline();
}

// Each point is changed in a copy and written back under one write lock. The old positions are
// lost, so callers record their undo snapshot first.
template <typename Change>
void CPLine::ChangePoints(Change change) {
  {
    ListLock lock(nodes_, true);
    for (CNode* node = nodes_->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
      CPLineNode* n = PLineNodeOf(node);
      POINT p = n->Point();
      change(&p);
      n->x = p.x;
      n->y = p.y;
    }
  }
  NodesChanged();
}

void CPLine::SaveUndo(const UndoLocation* where) { PLineSaveUndo(RecordingDocument(where), this, where); }

void CPLine::Move(POINT offset, const UndoLocation* where) {
  SaveUndo(where);
  ChangePoints([&](POINT* p) { *p = POINT{p->x + offset.x, p->y + offset.y}; });
}

void CPLine::Scale(const RECT& from, const RECT& to, const UndoLocation* where) {
  SaveUndo(where);
  ChangePoints([&](POINT* p) { geoMapPointRect(from, to, p); });
}

void CPLine::Mirror(POINT a, POINT b, const UndoLocation* where) {
  SaveUndo(where);
  ChangePoints([&](POINT* p) { geoMirrorPoint(a, b, p); });
}

void CPLine::Rotate(POINT centre, float angle, const UndoLocation* where) {
  // Turning changes the object's angles along with its nodes, so the extended snapshot is needed,
  // and it must be taken before either changes.
  PLineSaveUndoEx(RecordingDocument(where), this, where, GetAngle(), GetFillStyle(), GetTransparencyStyle());
  ChangePoints([&](POINT* p) { geoRotatePoint(centre, angle, p); });
  TurnAngles(angle);
}

void CPLine::Skew(int32_t handle, const RECT& before, const POINT corners[4], const UndoLocation* where) {
  SaveUndo(where);
  ChangePoints([&](POINT* p) { geoSkewPoint(handle, before, corners[0], corners[1], corners[2], corners[3], p); });
}

void CPLine::Distort(const POINT from[4], const POINT to[4], const UndoLocation* where) {
  SaveUndo(where);
  ChangePoints(
      [&](POINT* p) { geoPerspectivePoint(p, from[0], from[1], from[2], from[3], to[0], to[1], to[2], to[3], *p); });
}

void CPLine::ClosePath(int32_t curved) {
  // Passing this test guarantees at least three nodes, so both ends have the neighbours read
  // below.
  if (!CanClose()) return;
  {
    ListLock lock(nodes_, true);
    CNode* first_node = nodes_->GetFirst();
    CNode* last_node = nodes_->GetLast();
    CPLineNode* f = PLineNodeOf(first_node);
    const CPLineNode* n = PLineNodeOf(nodeGetNext(first_node));
    CPLineNode* l = PLineNodeOf(last_node);
    const CPLineNode* p = PLineNodeOf(nodeGetPrev(last_node));
    const POINT first = f->Point();
    if (curved != 0) {
      // After a straight segment the midpoint stands in for a control point; after a curve the
      // neighbour already is its second control. Reflected through the end it carries the
      // direction on: a last segment from (0,0) to (10,0) has its midpoint at (5,0) and gives a
      // control at (15,0).
      const POINT from_end = l->in == kNodeLine ? geoMidPoint(p->Point(), l->Point()) : p->Point();
      const POINT from_start = f->out == kNodeLine ? geoMidPoint(first, n->Point()) : n->Point();
      const POINT control1 = geoReflectPointValue(from_end, l->Point());
      const POINT control2 = geoReflectPointValue(from_start, first);
      // The old last node now starts a curve, and the two controls and a copy of the first point
      // follow in path order. The ring is kept as a list whose last node repeats the first point,
      // as UpdateClosed expects.
      l->out = kNodeCurve;
      srvAddToEnd(nodes_, NewNode(control1, kNodeCurve, kNodeControl2));
      srvAddToEnd(nodes_, NewNode(control2, kNodeControl2, kNodeCurveEnd));
      srvAddToEnd(nodes_, NewNode(first, kNodeCurveEnd, kNodeEnd));
    } else {
      l->out = kNodeLine;
      srvAddToEnd(nodes_, NewNode(first, kNodeLine, kNodeEnd));
    }
  }
  closed_ = 1;
  closed_path_ = 1;
  NodesChanged();
}

void CPLine::Reverse() {
  CStdServer* reversed = srvCreate(0);
  {
    ListLock lock(nodes_, false);
    for (CNode* node = nodes_->GetLast(); node != nullptr; node = nodeGetPrev(node)) {
      const CPLineNode* n = PLineNodeOf(node);
      // What followed a node now leads to it, so the kinds change places as well as being
      // mirrored: a first node with in 0 and out 1 becomes a last node with in 1 and out 0.
      srvAddToEnd(reversed, NewNode(n->Point(), MirrorKind(n->out), MirrorKind(n->in)));
    }
  }
  ReplaceNodes(reversed);
  // ReplaceNodes has cleared the current node, so it is set afterwards. The bounds stay, since the
  // same points are held.
  current_ = nodes_->GetFirst();
  FreeOutline();
}

// This line is only read and its nodes copied. The target must be another line, as the loop would
// otherwise walk a list it is adding to.
void CPLine::AbsorbLine(CPLine* target, int32_t at_start, int32_t from_start, int32_t keep_handles) {
  ListLock own(nodes_, false);
  ListLock theirs(target->nodes_, true);
  CStdServer* into = target->nodes_;
  CNode* end_node = at_start != 0 ? into->GetFirst() : into->GetLast();
  CPLineNode* end = PLineNodeOf(end_node);
  CNode* merged_node = from_start != 0 ? nodes_->GetFirst() : nodes_->GetLast();
  const CPLineNode* merged = PLineNodeOf(merged_node);
  if (end == nullptr || merged == nullptr) return;
  // If the target's end belongs to a curve, the control next to it shifts by the same offset,
  // which keeps the handle's direction and length. With an end moving from (10,10) to (12,9), the
  // control moves by (2,-1).
  if (keep_handles == 0 && (at_start != 0 ? end->out : end->in) != kNodeLine) {
    CPLineNode* control = PLineNodeOf(at_start != 0 ? nodeGetNext(end_node) : nodeGetPrev(end_node));
    if (control != nullptr) {
      control->x += merged->x - end->x;
      control->y += merged->y - end->y;
    }
  }
  end->x = merged->x;
  end->y = merged->y;
  // The order of the others and whether their kinds turn round follow from the two ends.
  const bool reversed = at_start == from_start;
  // The two end nodes become one: the target's keeps its kind on its own side and takes the other
  // from the merged node. Start to start or end to end turns this path round; joining its end to
  // the target's start leaves its kinds as they are.
  if (at_start != 0) end->in = reversed ? MirrorKind(merged->out) : merged->in;
  else end->out = reversed ? MirrorKind(merged->in) : merged->out;
  // The walk leads away from the join and skips the merged node, which the target's end already
  // stands for.
  for (CNode* node = from_start != 0 ? nodeGetNext(merged_node) : nodeGetPrev(merged_node); node != nullptr;
       node = from_start != 0 ? nodeGetNext(node) : nodeGetPrev(node)) {
    const CPLineNode* n = PLineNodeOf(node);
    const int32_t in = reversed ? MirrorKind(n->out) : n->in;
    const int32_t out = reversed ? MirrorKind(n->in) : n->out;
    CNode* copy = NewNode(n->Point(), in, out);
    // Adding before the current first node keeps the order: A, B, C joined at C puts B in front of
    // the join, then A in front of B.
    if (at_start != 0) srvAddBefore(into, into->GetFirst(), copy);
    else srvAddToEnd(into, copy);
  }
  target->NodesChanged();
}

void CPLine::CopyTo(CPLine* target) {
  {
    ListLock lock(nodes_, false);
    for (CNode* node = nodes_->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
      const CPLineNode* n = PLineNodeOf(node);
      target->AppendNode(n->Point(), n->in, n->out);
    }
  }
  target->SetAngle(GetAngle());
  // The flags follow the nodes because each AppendNode works out the closed state again and can
  // clear the closed-path flag.
  target->SetClosedFlags(closed_, closed_path_);
  target->SetFillStyle(GetFillStyle(), nullptr);
  target->SetPenStyle(GetPenStyle(), nullptr);
  target->SetShadowStyle(GetShadowStyle(), nullptr);
  target->SetTransparencyStyle(GetTransparencyStyle(), nullptr);
  target->NodesChanged();
}

int32_t CPLine::HitEndPoint(POINT point, const view::CMapper* mapper, int32_t tolerance, POINT* out,
                            int32_t* is_start) {
  if (closed_path_ != 0 || IsGrouped() || mapper == nullptr) return 0;
  POINT ends[2] = {};
  GetEndPoints(&ends[0], &ends[1]);
  POINT screen[3];
  const POINT all[3] = {point, ends[0], ends[1]};
  // All three points go through the mapper together, so the tolerance applies in view coordinates
  // while the point handed back stays in document coordinates.
  if (mapper->DBtoVWArray(all, 3, screen, 0, 0, 0, 0) != 3) return 0;
  for (int32_t i = 0; i < 2; ++i) {
    // The start is tried first and wins when both ends are near.
    if (geoIsNear(screen[0], screen[i + 1], tolerance) == 0) continue;
    if (out != nullptr) *out = ends[i];
    if (is_start != nullptr) *is_start = i == 0 ? 1 : 0;
    return 1;
  }
  return 0;
}

void CPLine::UpdateCurrentNodeFlags() {
  // On a closed path the last node repeats the first, so the current node moves to the first and
  // counts as neither end.
  if (closed_path_ != 0 && current_ != nullptr && current_ == nodes_->GetLast()) {
    current_ = nodes_->GetFirst();
    at_start_ = at_end_ = 0;
    return;
  }
  // Both flags remain set without a current node or with a single node; a node between two others
  // clears both.
  at_start_ = at_end_ = 1;
  if (current_ == nullptr) return;
  if (nodeGetNext(current_) != nullptr) at_end_ = 0;
  if (nodeGetPrev(current_) != nullptr) at_start_ = 0;
}

CStdServer* CPLine::CopyNodes(CStdServer* source) {
  CStdServer* copy = srvCreate(0);
  ListLock lock(source, false);
  for (CNode* node = source->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
    const CPLineNode* n = PLineNodeOf(node);
    srvAddToEnd(copy, NewNode(n->Point(), n->in, n->out));
  }
  return copy;
}

// The list passed in is taken over with its reference. The current node is cleared because it
// pointed into the list just given up.
void CPLine::ReplaceNodes(CStdServer* nodes) {
  if (nodes_ != nullptr) nodes_->Release();
  nodes_ = nodes;
  current_ = nullptr;
}

void CPLine::RestoreNodes(CStdServer* nodes, int32_t closed, int32_t closed_path, const UndoLocation* where) {
  // The present nodes are recorded before they are replaced, which lets the step be taken back in
  // turn. Copying the snapshot keeps later edits of the line out of it.
  SaveUndo(where);
  ReplaceNodes(CopyNodes(nodes));
  closed_ = closed;
  closed_path_ = closed_path;
  NodesChanged();
}

void CPLine::RestoreNodesEx(CStdServer* nodes, int32_t closed, int32_t closed_path, const UndoLocation* where,
                            float angle, int32_t fill_angle, int32_t ramp_angle) {
  // The present angles have to be recorded before RestoreAngles overwrites them.
  PLineSaveUndoEx(RecordingDocument(where), this, where, GetAngle(), GetFillStyle(), GetTransparencyStyle());
  ReplaceNodes(CopyNodes(nodes));
  closed_ = closed;
  closed_path_ = closed_path;
  RestoreAngles(angle, fill_angle, ramp_angle);
  NodesChanged();
}

}  // namespace vexport
