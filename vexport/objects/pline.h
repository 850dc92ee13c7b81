// SPDX-License-Identifier: GPL-3.0-or-later
// The path object of the older document: an open or closed run of straight and cubic Bezier
// segments over nodes that each say how they are reached and what follows them. It stores its
// nodes after the base's form, sends itself as one curve-line record, gives the shape renderer
// a flattened outline, closes, reverses and joins paths, and records a snapshot of its nodes
// for undo before every change. The rectangles, ellipses, polygons and stars turn into it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"
#include "vexport/model/node_helpers.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/objects/kw_object.h"

namespace vexport {

constexpr uint32_t kTypePLine = 14;
constexpr uint32_t kTypePLineNode = 15;

// How a node is reached (in-kind) and what follows it (out-kind).
enum NodeKind : int32_t {
  kNodeEnd = 0,       // in: first node; out: nothing follows
  kNodeLine = 1,      // a straight segment
  kNodeCurve = 2,     // in: first control; out: a curve starts
  kNodeControl2 = 3,  // in: second control; out (on a first control): the second follows
  kNodeCurveEnd = 4,  // in: end of a curve; out (on a second control): the end follows
};

// Holds a list's read or write lock for a scope.
class ListLock {
 public:
  ListLock(CServer* list, bool write) : list_(list) { write ? srvLockForWrite(list) : srvLockForRead(list); }
  ~ListLock() { srvUnlock(list_); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  CServer* list_;
};

// The kind a reversed path gives a node: curve starts and curve ends exchange.
int32_t MirrorKind(int32_t kind);

class CPLineNode : public CObjBase {
 public:
  CPLineNode() = default;
  CPLineNode(POINT point, int32_t in_kind, int32_t out_kind) : x(point.x), y(point.y), in(in_kind), out(out_kind) {}
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  uint32_t GetVersion() override { return 0; }
  uint32_t GetType() override { return kTypePLineNode; }
  POINT Point() const { return POINT{x, y}; }

  int32_t x = 0, y = 0, in = 0, out = 0;
};

class CUndoDataPLine;

class CPLine : public CKWObject {
 public:
  CPLine();
  ~CPLine() override;

  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  uint32_t GetType() override { return kTypePLine; }
  // A single node, or two on one point that do not start a curve.
  int32_t IsDegenerate() override;
  // One curve-line record; 1 without sending for an object not exported alone or degenerate.
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  uint32_t CountTypes(tagTYPECOUNTS* counts) override;
  // Straight segments by their nodes, each curve by 30 points of its flattening.
  void ComputeOutline() override;
  // The box of every node, control points included; the bounds grown by the styles.
  void ComputeBounds() override;
  void Select(int32_t on, tagSELECTINFO* selection) override;

  // Each records a snapshot of the nodes first and moves every node, controls included.
  void SaveUndo(const UndoLocation* where) override;
  void Move(POINT offset, const UndoLocation* where) override;
  void Scale(const RECT& from, const RECT& to, const UndoLocation* where) override;
  void Mirror(POINT a, POINT b, const UndoLocation* where) override;
  void Rotate(POINT centre, float angle, const UndoLocation* where) override;
  void Skew(int32_t handle, const RECT& before, const POINT corners[4], const UndoLocation* where) override;
  void Distort(const POINT from[4], const POINT to[4], const UndoLocation* where) override;

  uint32_t GetNodeCount();
  CStdServer* GetNodeServer() { return nodes_; }
  CPLineNode* GetFirstNode();
  CPLineNode* GetLastNode();
  void GetEndPoints(POINT* first, POINT* last);
  void AppendNode(POINT point, int32_t in_kind, int32_t out_kind);
  void UpdateClosed();
  bool CanClose();
  // Joins the last node to the first by a straight segment, or by a curve that leaves and
  // reaches the ends in the direction of their neighbours.
  void ClosePath(int32_t curved);
  void Reverse();
  // Moves this path's nodes into `target` at its start or end, from this path's start or end.
  void AbsorbLine(CPLine* target, int32_t at_start, int32_t from_start, int32_t keep_handles);
  void CopyTo(CPLine* target);
  int32_t HitEndPoint(POINT point, const view::CMapper* mapper, int32_t tolerance, POINT* out, int32_t* is_start);
  void UpdateCurrentNodeFlags();
  // Undo and redo of a snapshot: the present nodes are recorded, the snapshot's copied in; the
  // extended form puts the object's, the fill's and the ramp's angles back too.
  void RestoreNodes(CStdServer* nodes, int32_t closed, int32_t closed_path, const UndoLocation* where);
  void RestoreNodesEx(CStdServer* nodes, int32_t closed, int32_t closed_path, const UndoLocation* where,
                      float angle, int32_t fill_angle, int32_t ramp_angle);

  // The path of a shape, appended to the nodes held and left closed and closed-path.
  void BuildRectangle(const POINT corners[4], int32_t kind, int32_t radius);
  void BuildEllipse(const POINT corners[4], uint32_t start, uint32_t end, int32_t pie);
  void BuildPolygon(POINT centre, POINT vertex, int32_t count);
  void BuildStar(POINT centre, POINT tip, int32_t count, int32_t inner_percent);

  bool IsClosed() const { return closed_ != 0; }
  bool IsClosedPath() const { return closed_path_ != 0; }
  void SetClosedFlags(int32_t closed, int32_t closed_path) {
    closed_ = closed;
    closed_path_ = closed_path;
  }
  void SetAutoJoin(int32_t on) { auto_join_ = on; }
  bool AutoJoin() const { return auto_join_ != 0; }
  void SetFrameUpdateSuppressed(int32_t on) { frame_update_suppressed_ = on; }
  CNode* CurrentNode() const { return current_; }
  void SetCurrentNode(CNode* node) { current_ = node; }
  bool AtStart() const { return at_start_ != 0; }
  bool AtEnd() const { return at_end_ != 0; }
  // Copies of the nodes of `source` in order, in a new list.
  static CStdServer* CopyNodes(CStdServer* source);

  // Creation segment by segment: each press, drag and release adds one straight segment (the
  // first one two nodes), its end snapped, constrained to 15 degrees with Ctrl and pulled onto
  // the first node within 5 pixels, which closes the path. The rubber band is drawn in NOT-XOR.
  void BeginTrack(HWND window, const view::CMapper* mapper) override;
  void EndTrack() override;
  void ResetCreate() override;
  void CancelCreate() override;
  void CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                       CNode* page) override;
  void CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                       CNode* page) override;
  void CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                     CNode* page) override;
  void DrawTrack(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  // Node editing: a press within 3 pixels of a node or control point (1) drags it once the mouse
  // leaves 3 pixels round the press, its curve's control points following (mirrored through
  // the node for a control point shared by two curves), unless Shift holds them; an end dropped
  // on its other end closes the path, one dropped on another open path's end takes that path in.
  int32_t EditMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                        CNode* page) override;
  void EditMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                     CNode* page) override;
  void EditMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                   CNode* page) override;
  // Without the flag the node marks; with it the feedback of the drag under way.
  void DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  int32_t CreateMode() const { return create_mode_; }

 private:
  friend class CUndoDataPLine;
  void ReplaceNodes(CStdServer* nodes);
  // Every node point, controls included, through `change`.
  template <typename Change>
  void ChangePoints(Change change);
  void NodesChanged();

  // A point the drag moves: its node, its value at the start of the drag and now; a mirrored
  // one is the reflection of the dragged point through `pivot`.
  struct DragPoint {
    CNode* node;
    POINT start, now;
    CNode* pivot;
  };
  // The dragged point first, then those that follow it.
  std::vector<DragPoint> DragPoints(CNode* hit, bool* can_close, CNode** reference);
  void UpdateDrag(POINT point, UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page);
  // The first node or control point within 3 pixels of the point, or null.
  CNode* NodeUnder(POINT point, const view::CMapper* mapper);
  // The end of the creation's segment for the mouse point.
  POINT SegmentEnd(POINT point, UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page);
  // Takes the poly-line whose end lies at the dragged end in; true when it did.
  bool JoinAtEnd(UINT keys, CKWDoc* document, const view::CMapper* mapper, CNode* page);

  int32_t create_mode_ = 0;
  int32_t close_snap_ = 0;
  int32_t moved_ = 0;
  POINT click_{};
  POINT segment_start_{}, segment_end_{}, close_target_{};
  tagBOUNDRECT accumulated_{};
  std::vector<DragPoint> drag_;
  CNode* drag_reference_ = nullptr;
  int32_t at_start_ = 0;
  int32_t at_end_ = 0;
  int32_t closed_ = 0;
  int32_t closed_path_ = 0;
  int32_t auto_join_ = 1;
  int32_t frame_update_suppressed_ = 0;
  CStdServer* nodes_ = nullptr;
  CNode* current_ = nullptr;
};

// The node object of a list node of a path.
CPLineNode* PLineNodeOf(CNode* node);

// A snapshot of the line's nodes (with its rotation state for the extended form), recorded
// while the document records and the location is whole.
void PLineSaveUndo(CKWDoc* document, CPLine* line, const UndoLocation* where);
void PLineSaveUndoEx(CKWDoc* document, CPLine* line, const UndoLocation* where, float angle,
                     const CFillStyle* fill, const CFillStyle* ramp);

}  // namespace vexport
