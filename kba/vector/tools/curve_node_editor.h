// SPDX-License-Identifier: GPL-3.0-or-later
// The path of a curve while the user edits its nodes: sub-paths of straight and cubic Bezier
// segments with a selection of nodes and control points, read from and written back to a
// poly-polyline, with hit tests and the node commands of the curve property page. It knows
// nothing of documents or undo: its callers commit the written-back path as one change. All
// coordinates are document units unless a function takes a mapper to work in view pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/vector/geometry/poly_polyline.h"

struct IOrvDocument;
struct IOrvMapper;
struct IOrvUIManager;
struct IOrvView;

constexpr int32_t kNodeBezier = 0;
constexpr int32_t kNodeLine = 1;

// Node types of a joint: no single type, symmetric, smooth, cusp.
constexpr int kNodeTypeNone = 0;
constexpr int kNodeTypeSymmetric = 1;
constexpr int kNodeTypeSmooth = 2;
constexpr int kNodeTypeCusp = 3;

// Parts of a segment a hit can name.
constexpr int kPartStart = 0;
constexpr int kPartControl1 = 1;
constexpr int kPartControl2 = 2;
constexpr int kPartEnd = 3;

struct NodeSegment {
  int32_t kind = kNodeLine;
  POINT start{};
  POINT control1{};
  POINT control2{};
  POINT end{};
  int32_t start_selected = 0;
  int32_t control1_shown = 0;
  int32_t control2_shown = 0;
  int32_t end_selected = 0;
  // The four flags above as they were before a selection change, to redraw only what changed.
  int32_t saved_flags[4] = {};
  // The segment touches the single selected node and is drawn highlighted.
  int32_t highlighted = 0;
  int32_t saved_highlighted = 0;
  // The views in which a running drag's feedback last drew control line 1 or 2.
  IOrvView* drawn_in_view1 = nullptr;
  IOrvView* drawn_in_view2 = nullptr;

  bool IsBezier() const { return kind == kNodeBezier; }
};

// One sub-path. Consecutive segments share their joint; a joint counts as selected on both
// sides, so selecting a segment's start also selects the previous segment's end.
struct CNodePath {
  std::vector<NodeSegment> segments;
  int32_t closed = 0;
  int32_t selected = 0;
  // The whole editor's selected nodes, copied into every sub-path.
  int32_t total_selected = 0;
  int32_t saved_selected = 0;
  int32_t saved_total_selected = 0;

  int32_t Count() const { return static_cast<int32_t>(segments.size()); }
  // The segment before or after one, going round a closed sub-path; -1 when there is none.
  int32_t Previous(int32_t segment) const;
  int32_t Next(int32_t segment) const;
  // Sets a segment's start (or end) with the joint's other side.
  void SelectStart(int32_t segment, bool selected);
  void SelectEnd(int32_t segment, bool selected);
  // The sub-path holds every selected node of the editor: its control points may be grabbed.
  bool HoldsAllSelected() const { return selected > 0 && selected == total_selected; }
  // Recounts the selection and sets which control points are shown and which segment is
  // highlighted; a closed sub-path of a line there and back loses the way back.
  void Normalise();
  void Reverse();
};

// The type of the joint between incoming control p and outgoing control n at the node.
int NodeKind(POINT p, POINT node, POINT n);
// The control point c of the node, placed against the other side's point o for the type.
POINT MirrorControlPoint(int type, POINT c, POINT node, POINT o);
// Makes the two control points around the node meet the type.
void ApplyNodeKind(int type, POINT* c1, POINT node, POINT* c2);

// Where a hit landed: the sub-path, the segment and its part (or for a segment hit, the nearest
// point and the Bezier parameter).
struct NodeHit {
  int32_t path = -1;
  int32_t segment = -1;
  int32_t part = kPartStart;
};

// A running drag of one node or control point: the new point and the control points that follow
// it, and the open ends it may close on or join.
struct NodeDrag {
  NodeHit hit;
  POINT start_position{};  // of the dragged part
  POINT point{};
  POINT previous_control2{}, control1{}, control2{}, next_control1{};
  bool close_allowed = false;
  POINT close_candidate{};
  bool join_allowed = false;
  bool joining = false;
  NodeHit join;
  int node_type = 0;
};

// A running drag of a segment: the segment and its neighbours' near control points as saved at
// the start and as moved now.
struct SegmentDrag {
  NodeHit hit;
  int kind = 0;  // 1 line, 2 Bezier
  double t = 0;
  POINT press{}, current{};
  NodeSegment saved, moved;
  POINT saved_previous_control2{}, saved_next_control1{};
  POINT previous_control2{}, next_control1{};
  int start_type = 0, end_type = 0;
};

// The pointer gestures of one press.
struct NodeGesture {
  POINT press{};  // view pixels
  NodeHit hit;
  bool hit_selected = false;
  int segment_kind = 0;
  POINT segment_point{};
  double t = 0;
  bool bend = false;
  POINT band_start{}, band_current{};
  POINT press_node{};
  POINT offset{};
  bool band_armed = false, band_running = false;
  bool node_pressed = false, node_dragging = false;
  bool segment_pressed = false, segment_dragging = false;
  bool feedback_drawn = false;
  int press_result = 0;
};

// Modifier bits of the tool events that mean Shift.
constexpr uint32_t kShiftBits = 0x11;

class CCurveNodeEditor {
 public:
  void Clear();
  void LoadPath(const tagMEGAPPLINE_RT& mppl);
  // A plain poly-polyline whose arrays the caller frees with Delete; sub-paths without segments
  // are left out.
  void StorePath(tagMEGAPPLINE_RT* mppl) const;
  // Into a packed block made for this editor's counts (see PackedCounts).
  void StorePath(uint8_t* block) const;
  // The lines and points a packed block of this editor's path needs.
  void PackedCounts(uint32_t* lines, uint32_t* points) const;
  void GetBounds(RECT* rect) const;

  void NewPath();
  void NewPathAfter(int32_t path);
  void AddLine(POINT start, POINT end);
  void AddBezier(POINT start, POINT c1, POINT c2, POINT end);
  void SetClosed(int32_t closed);
  int32_t GetSegmentCount() const;
  int32_t GetPointCount() const;
  void RemovePath(int32_t path);
  void ReversePath(int32_t path);
  // Further segments go to the end of this sub-path.
  void SetCurrentPath(int32_t path) { current_ = path; }
  POINT GetStartPoint(int32_t path) const;
  // The first open sub-path other than `excluded` whose first start or last end lies within the
  // tolerance of the point on both axes: its hit with part kPartStart or kPartEnd, else false.
  bool FindOpenEnd(POINT point, int tolerance, int32_t excluded, NodeHit* hit) const;

  // 4 on a node, 3 on a shown control point, 2 on a Bezier, 1 on a line, else 0; view pixels.
  int HoverTest(POINT point, IOrvMapper* mapper) const;
  // A node or grabbable control point within 5 pixels of the point (view pixels).
  bool HitNode(POINT point, IOrvMapper* mapper, NodeHit* hit) const;
  // A segment within 3 pixels of the point (document units): 1 for a line, 2 for a Bezier, 0.
  int HitSegment(POINT point, IOrvMapper* mapper, NodeHit* hit, POINT* nearest, double* t) const;

  void SelectAllNodes();
  void DeselectAll();
  void SelectFirstNode();

  int SetNodeType(int type);
  int MakeLines();
  int MakeCurves();
  int AddNodes();
  int DeleteNodes(bool allow_empty);
  int BreakAtSelected();
  int InsertNodeAt(POINT point, IOrvMapper* mapper);
  int Join(bool add_closing_segment);
  int CloseCurrent();
  void OffsetSelected(POINT offset, bool nodes_only);
  // Shows the node type and enables the node commands in the document command group.
  void UpdateCommandStates(IOrvUIManager* manager);
  // True while the command states it shows come back as commands.
  bool UpdatingCommandStates() const { return updating_command_states_; }

  // The pointer interaction: the press (view pixels) picks one gesture, the moves (document
  // units) run it and the release commits it.
  int Press(IOrvView* view, POINT pointer, uint32_t modifiers, bool bend, IOrvUIManager* manager);
  void Drag(POINT pointer, IOrvMapper* mapper, IOrvDocument* document, IOrvView* view, uint32_t modifiers,
            bool constrain, int node_type, IOrvUIManager* manager);
  int Release(uint32_t modifiers, IOrvUIManager* manager);
  const NodeGesture& Gesture() const { return gesture_; }

  // The nodes, the shown control lines and the highlighted segment, in view pixels.
  void DrawEditorMarks(IOrvView* view, IOrvMapper* mapper, HDC dc);
  // In exclusive-or: only the marks whose selection changed since the press change.
  void RedrawSelectionChanges(IOrvView* view, IOrvMapper* mapper, HDC dc);
  // The running gesture's feedback, with the caller's pen for segments and marks.
  void DrawDragFeedback(IOrvView* view, HDC dc, IOrvMapper* mapper);
  // The marks of a path being created; the single-handle flag shows the last node's incoming
  // handle instead of the handle pair through it.
  void DrawCreationMarks(IOrvMapper* mapper, HDC dc, bool single_handle);

  int32_t PathCount() const { return static_cast<int32_t>(paths_.size()); }
  const CNodePath& Path(int32_t path) const { return paths_[path]; }
  CNodePath& Path(int32_t path) { return paths_[path]; }
  int32_t CurrentPath() const { return current_; }
  int32_t SelectedCount() const { return total_selected_; }
  int NodeType() const { return node_type_; }
  // The star tool edits an arm through the editor: the close option does not apply then.
  void SetStarArm(bool star_arm) { star_arm_ = star_arm; }
  bool IsStarArm() const { return star_arm_; }

  // Recounts every sub-path, the total and the node type after a change; the command states
  // are then due.
  void Normalise();

 private:
  void PressNode(const NodeHit& hit, bool shift);
  void StartGesture(IOrvMapper* mapper, IOrvUIManager* manager);
  void PrepareNodeDrag(IOrvUIManager* manager);
  void DragNode(POINT pointer, IOrvMapper* mapper, IOrvDocument* document, IOrvView* view, bool shift, bool constrain,
                IOrvUIManager* manager);
  void DragControl(POINT pointer, IOrvMapper* mapper, IOrvDocument* document, IOrvView* view, bool shift,
                   bool constrain, IOrvUIManager* manager);
  void PrepareSegmentDrag();
  void DragSegment(POINT pointer, IOrvMapper* mapper, IOrvDocument* document, IOrvView* view, bool shift,
                   IOrvUIManager* manager);
  void CommitNodeDrag();
  void JoinDragged();
  void CommitSegmentDrag();
  int ReleaseBand(bool shift, IOrvUIManager* manager);
  void DrawNodeFeedback(IOrvView* view, HDC dc, IOrvMapper* mapper, HPEN dotted);
  void DrawSegmentFeedback(HDC dc, IOrvMapper* mapper, HPEN dotted);
  void DrawOffsetFeedback(HDC dc, IOrvMapper* mapper);

  int ComputeNodeType() const;
  // The sub-paths a command works on: those holding selected nodes, or the only one.
  bool Applies(const CNodePath& path) const;
  // Adds the closing segment of the sub-path after its last one.
  void AddClosingSegment(CNodePath& path);
  int Changed(bool changed);

  std::vector<CNodePath> paths_;
  int32_t total_selected_ = 0;
  int32_t current_ = -1;
  int node_type_ = kNodeTypeNone;
  bool star_arm_ = false;
  bool updating_command_states_ = false;
  NodeGesture gesture_;
  NodeDrag node_drag_;
  SegmentDrag segment_drag_;
};
