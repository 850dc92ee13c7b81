// SPDX-License-Identifier: GPL-3.0-or-later
// The shape tools whose object is edited node by node through the curve node editor: the curve
// tool always, the star tool in its node mode. The editor takes the hover, the press, the drags
// of nodes, control points and segments and the rubber band; the tool binds it to the view, the
// keys (Insert adds nodes, the arrows nudge the selected ones) and the node commands of the tool
// panel, and writes every finished edit into the object as one undo step. Ctrl pressed over a
// straight segment lets a drag bend it; held elsewhere it inverts the constrain option.
#pragma once

#include "kba/vector/tools/curve_node_editor.h"
#include "kba/vector/tools/frame_shape_tool.h"

class CNodeShapeTool : public CFrameShapeTool {
 public:
  const CCurveNodeEditor& Editor() const { return editor_; }

 protected:
  CNodeShapeTool(uint32_t type, intptr_t property_page, uint32_t drag_caption);
  ~CNodeShapeTool() override = default;

  // Whether the editor runs (else the frame family's editing does).
  virtual bool NodeMode() const = 0;
  // The editor's path taken from the record.
  virtual void LoadEditor() = 0;
  // The editor's path written into the object in one undo step.
  virtual void ApplyEdit() = 0;
  // Deletes the selected nodes (command 42, the view's delete).
  virtual void DeleteSelectedNodes();
  // A node command of the tool's own (true when it is one).
  virtual bool OwnNodeCommand(uint32_t) { return false; }

  void RecordRead() override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDblClk(IOrvView* view, POINT at) override;
  void OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) override;
  void DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) override;
  // In node mode the editor's nodes and control points.
  RECT MarkPointsBounds() const override;
  HRESULT OnModifierDown(uint32_t keys) override;
  HRESULT OnModifierUp(uint32_t keys) override;
  HRESULT OnKeyDown(uint32_t key) override;
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  void HitTest(POINT at) override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* point) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

  // Runs an editor operation between erasing and drawing the marks: a change is applied.
  void EditNodes(int changed);
  uint32_t Modifiers() const;

  CCurveNodeEditor editor_;
  int node_type_ = 0;

 private:
  HRESULT NodeCommand(uint32_t command);
  HRESULT ViewCommand(uint32_t command);
  HRESULT NudgeNodes(uint32_t key);
  void SetCursorOf(uint32_t id);

  bool bend_ = false;
  bool ctrl_consumed_ = false;
  bool ctrl_toggled_ = false;
  uint32_t cursor_id_ = 0;
  HCURSOR node_cursor_, control_cursor_, bezier_cursor_, line_cursor_;
};
