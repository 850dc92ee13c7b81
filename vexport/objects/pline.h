// SPDX-License-Identifier: GPL-3.0-or-later
// The path object of the older document: an open or closed run of straight and cubic Bezier
// segments over nodes that each say how they are reached and what follows them. It stores its
// nodes after the base's form, sends itself as one curve-line record, gives the shape renderer
// a flattened outline, closes, reverses and joins paths, and records a snapshot of its nodes
// for undo before every change. The rectangles, ellipses, polygons and stars turn into it.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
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

 private:
  friend class CUndoDataPLine;
  void ReplaceNodes(CStdServer* nodes);
  // Every node point, controls included, through `change`.
  template <typename Change>
  void ChangePoints(Change change);
  void NodesChanged();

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
