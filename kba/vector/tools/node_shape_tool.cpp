// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/node_shape_tool.h"

#include "kba/tool_events.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/cursor.h"

namespace {

// The cursors of what the editor's hover test finds: a node, a control point, a Bezier segment
// and a straight one.
constexpr uint32_t kNodeCursor = 1118, kControlCursor = 1685, kBezierCursor = 1676, kLineCursor = 1678;
// Tool-panel node commands.
enum : uint32_t {
  kConstrain = 32,
  kAddNodes = 41,
  kDeleteNodes = 42,
  kMakeLines = 43,
  kMakeCurves = 44,
  kSymmetric = 47,
  kSmooth = 48,
  kCusp = 49,
};
// View-panel commands: select all, delete, deselect all.
constexpr uint32_t kSelectAll = 15, kDelete = 17, kDeselectAll = 21;
// The dialog-data items of the nudge distance, plain and with Ctrl.
constexpr uint32_t kNudge = 34, kCtrlNudge = 35;
// Each mask joins two bits, 0x11 and 0x22, so a test with & holds when either one is set.
constexpr uint32_t kShiftKeys = 0x01 | 0x10, kCtrlKeys = 0x02 | 0x20;

}  // namespace

CNodeShapeTool::CNodeShapeTool(uint32_t type, intptr_t property_page, uint32_t drag_caption)
    : CFrameShapeTool(type, 0, property_page, drag_caption),
      node_cursor_(KvdToolCursor(kNodeCursor)),
      control_cursor_(KvdToolCursor(kControlCursor)),
      bezier_cursor_(KvdToolCursor(kBezierCursor)),
      line_cursor_(KvdToolCursor(kLineCursor)) {
  flags_ |= kWantsDoubleClicks;
}

// The editor must hold the new path before the panel is told of it. UpdateCommandStates can fire
// the node type commands back at this tool, and NodeCommand tells those apart with
// UpdatingCommandStates().
void CNodeShapeTool::RecordRead() {
  LoadEditor();
  editor_.UpdateCommandStates(ui_manager_);
}

// Without a host the state stays 0, which reads as no modifier held.
uint32_t CNodeShapeTool::Modifiers() const {
  uint32_t state = 0;
  if (host_) host_->GetInputState(&state);
  return state;
}

// The id is kept next to the cursor because the Ctrl handling asks what lies under the pointer by
// cursor_id_. An id outside the four, such as the 0 of an empty spot, clears the override.
void CNodeShapeTool::SetCursorOf(uint32_t id) {
  cursor_id_ = id;
  switch (id) {
    case kNodeCursor: cursor_override_ = node_cursor_; break;
    case kControlCursor: cursor_override_ = control_cursor_; break;
    case kBezierCursor: cursor_override_ = bezier_cursor_; break;
    case kLineCursor: cursor_override_ = line_cursor_; break;
    default: cursor_override_ = nullptr; break;
  }
}

void CNodeShapeTool::OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  if (!NodeMode()) return CFrameShapeTool::OnPaintMarks(view, mapper, dc);
  if (!mapper || !dc || !ShowsObjectPage(view)) return;
  // With R2_NOTXORPEN, drawing the same figure a second time restores the pixels, so marks can be
  // erased by drawing them again. The caller's mode is put back afterwards.
  const int mode = SetROP2(dc, R2_NOTXORPEN);
  editor_.DrawEditorMarks(view, mapper, dc);
  SetROP2(dc, mode);
}

RECT CNodeShapeTool::MarkPointsBounds() const {
  if (!NodeMode()) return CFrameShapeTool::MarkPointsBounds();
  RECT box{};
  editor_.GetBounds(&box);
  return box;
}

// Draws just the difference in selection, where OnPaintMarks draws the editor's whole set of
// marks.
void CNodeShapeTool::DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  if (!NodeMode()) return CFrameShapeTool::DrawMarksInView(view, mapper, dc);
  if (!mapper || !dc || !ShowsObjectPage(view)) return;
  const int mode = SetROP2(dc, R2_NOTXORPEN);
  editor_.RedrawSelectionChanges(view, mapper, dc);
  SetROP2(dc, mode);
}

HRESULT CNodeShapeTool::OnMouseMove(IOrvView* view, POINT at) {
  if (!NodeMode()) return CFrameShapeTool::OnMouseMove(view, at);
  if (!ShowsObjectPage(view)) return S_FALSE;
  // This calls CShapeTool directly and passes over the frame family's hover handling, which does
  // not apply to nodes. During a drag the hover test below is skipped, so the cursor keeps the
  // shape it had.
  const HRESULT moved = CShapeTool::OnMouseMove(view, at);
  if (dragging_) return moved;
  IOrvMapper* mapper = nullptr;
  if (FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return moved;
  // Indexed by the hover result: 2 gives kBezierCursor, 4 gives kNodeCursor. The range check below
  // turns any other result into 0, no override.
  static constexpr uint32_t kByHover[] = {0, kLineCursor, kBezierCursor, kControlCursor, kNodeCursor};
  const int found = editor_.HoverTest(at, mapper);
  mapper->Release();
  const uint32_t id = found >= 1 && found <= 4 ? kByHover[found] : 0;
  // With the bend flag the straight segment keeps the Bezier cursor that Ctrl gave it.
  if (!(id == kLineCursor && bend_)) SetCursorOf(id);
  return moved;
}

HRESULT CNodeShapeTool::OnLButtonDown(IOrvView* view, POINT at) {
  if (!NodeMode()) return CFrameShapeTool::OnLButtonDown(view, at);
  if (!ShowsObjectPage(view)) return S_FALSE;
  // The modifiers are read before the base class handles the press, and the editor gets the press
  // only when that handling returns S_OK.
  const uint32_t modifiers = Modifiers();
  const HRESULT pressed = CShapeTool::OnLButtonDown(view, at);
  if (pressed != S_OK) return pressed;
  editor_.Press(view, at, modifiers, bend_, ui_manager_);
  // Only the marks whose selection changed are drawn again.
  RedrawMarksInAllViews();
  return S_OK;
}

// In node mode there is nothing to test here: OnLButtonDown hands the press to the editor.
void CNodeShapeTool::HitTest(POINT at) {
  if (!NodeMode()) CFrameShapeTool::HitTest(at);
}

void CNodeShapeTool::StartDrag(POINT* start) {
  if (!NodeMode()) return CFrameShapeTool::StartDrag(start);
  last_ = *start;
}

void CNodeShapeTool::TrackDrag(POINT* point) {
  if (!NodeMode()) return CFrameShapeTool::TrackDrag(point);
  if (!dragging_) return;
  last_ = *point;
  // The modifiers are read anew at each step, so a Shift that goes down or up in mid-drag takes
  // effect as soon as RepeatDragStep runs the step again.
  editor_.Drag(*point, drag_mapper_, document_, active_view_, Modifiers(), snap_, node_type_, ui_manager_);
}

void CNodeShapeTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) {
  if (!NodeMode()) return CFrameShapeTool::DrawMarks(dc, mapper, start, current);
  editor_.DrawDragFeedback(active_view_, dc, mapper);
}

// Ends the editor's gesture. Only node and segment drags write to the object, and they do so even
// when Release reports no change; the count of changes just picks the return value. A band or a
// mere press on a segment leaves the object alone and needs no undo step.
HRESULT CNodeShapeTool::Finish(IOrvMapper* mapper, POINT start, POINT end) {
  if (!NodeMode()) return CFrameShapeTool::Finish(mapper, start, end);
  const uint32_t modifiers = Modifiers();
  // Read before Release, since the branches depend on the gesture that was still running when the
  // button went up.
  const NodeGesture gesture = editor_.Gesture();
  int changed = 0;
  if (gesture.node_dragging) {
    // The marks must be erased while the editor still holds the state they were drawn from; after
    // Release the same drawing could miss the old pixels.
    EraseMarks();
    changed = editor_.Release(modifiers, ui_manager_);
    ApplyEdit();
  } else if (gesture.band_running) {
    changed = editor_.Release(modifiers, ui_manager_);
    if (changed) RedrawMarksInAllViews();
  } else if (gesture.segment_dragging) {
    EraseMarks();
    changed = editor_.Release(modifiers, ui_manager_);
    ApplyEdit();
    if (bend_) {
      // The Ctrl that bent the segment does not toggle the constrain option when it goes up.
      bend_ = false;
      // OnModifierUp reads this flag once and clears it. If Ctrl is let go before the mouse
      // button, bend_ is already false here and the flag stays unset.
      ctrl_consumed_ = true;
      SetCursorOf(kBezierCursor);
    }
  } else if (gesture.segment_pressed) {
    EraseMarks();
    changed = editor_.Release(modifiers, ui_manager_);
    DrawAllMarks();
  } else {
    changed = editor_.Release(modifiers, ui_manager_);
  }
  return changed ? S_OK : S_FALSE;
}

HRESULT CNodeShapeTool::OnLButtonDblClk(IOrvView* view, POINT at) {
  if (!NodeMode() || !ShowsObjectPage(view)) return S_FALSE;
  IOrvMapper* mapper = nullptr;
  if (FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return S_FALSE;
  POINT point = at;
  // The editor takes the place in document coordinates, while the event gives it in the view's.
  mapper->TransformPoints(&at, &point, 1, nullptr, nullptr, kMapToDocument);
  EraseMarks();
  const int inserted = editor_.InsertNodeAt(point, mapper);
  mapper->Release();
  if (!inserted) {
    DrawAllMarks();
    return S_FALSE;
  }
  ApplyEdit();
  return S_OK;
}

// The caller must call EraseMarks before it runs the operation whose result is passed here.
// Without a change the marks come back as they were; with one, ApplyEdit takes over and no caller
// draws them after it.
void CNodeShapeTool::EditNodes(int changed) {
  if (changed) {
    ApplyEdit();
  } else {
    DrawAllMarks();
  }
}

void CNodeShapeTool::DeleteSelectedNodes() {
  EraseMarks();
  EditNodes(editor_.DeleteNodes(false));
}

// S_OK means the command was used up. S_FALSE lets OnUICommand try the view's commands and then
// the frame family.
HRESULT CNodeShapeTool::NodeCommand(uint32_t command) {
  switch (command) {
    case kAddNodes: EraseMarks(); EditNodes(editor_.AddNodes()); return S_OK;
    case kDeleteNodes: DeleteSelectedNodes(); return S_OK;
    case kMakeLines: EraseMarks(); EditNodes(editor_.MakeLines()); return S_OK;
    case kMakeCurves: EraseMarks(); EditNodes(editor_.MakeCurves()); return S_OK;
    case kSymmetric:
    case kSmooth: {
      const int type = command == kSymmetric ? kNodeTypeSymmetric : kNodeTypeSmooth;
      // The editor showing its own node type fires these commands: they convert nothing then.
      if (!editor_.UpdatingCommandStates()) {
        EraseMarks();
        EditNodes(editor_.SetNodeType(type));
      }
      // Stored even when the conversion was skipped, because TrackDrag passes this type to the
      // editor for later drags. Cusp below stores its type too, but converts no node.
      node_type_ = type;
      return S_OK;
    }
    case kCusp: node_type_ = kNodeTypeCusp; return S_OK;
    default: return OwnNodeCommand(command) ? S_OK : S_FALSE;
  }
}

// Selecting changes marks only, so both selection commands redraw them without ApplyEdit.
HRESULT CNodeShapeTool::ViewCommand(uint32_t command) {
  switch (command) {
    case kSelectAll:
    case kDeselectAll:
      EraseMarks();
      if (command == kSelectAll) {
        editor_.SelectAllNodes();
      } else {
        editor_.DeselectAll();
      }
      DrawAllMarks();
      return S_OK;
    case kDelete: DeleteSelectedNodes(); return S_OK;
    default: return S_FALSE;
  }
}

HRESULT CNodeShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                    uint32_t command) {
  if (NodeMode() && !record_.empty()) {
    // The constrain command is held back from NodeCommand, so it reaches the frame family's
    // handler even if a derived tool has commands of its own.
    if (ToolPanel().Is(manager, group) && command != kConstrain && NodeCommand(command) == S_OK) return S_OK;
    // View commands wait until no drag is running, as they would change the selection or the path
    // under the editor's gesture.
    if (!dragging_ && active_view_ && CommandGroup::OfView(active_view_).Is(manager, group) &&
        ViewCommand(command) == S_OK) {
      return S_OK;
    }
  }
  return CFrameShapeTool::OnUICommand(context, view, manager, group, command);
}

HRESULT CNodeShapeTool::NudgeNodes(uint32_t key) {
  const uint32_t modifiers = Modifiers();
  const auto distance = CommandGroup::DialogData().Query<int32_t>((modifiers & kCtrlKeys) ? kCtrlNudge : kNudge);
  // This test comes before any mark is erased, so a refused nudge needs no redraw, and OnKeyDown
  // can pass the key on.
  if (editor_.SelectedCount() == 0 || distance == 0 || dragging_) return S_FALSE;
  EraseMarks();
  // One axis is set per key, with y growing downwards: a distance of 10 gives (-10, 0) for Left
  // and (0, -10) for Up. The default case is Down, because OnKeyDown lets only the four arrows
  // through.
  POINT offset{};
  switch (key) {
    case kToolKeyLeft: offset.x = -distance; break;
    case kToolKeyRight: offset.x = distance; break;
    case kToolKeyUp: offset.y = -distance; break;
    default: offset.y = distance; break;
  }
  // With Shift the nodes move without their control points.
  editor_.OffsetSelected(offset, (modifiers & kShiftKeys) != 0);
  editor_.Normalise();
  editor_.UpdateCommandStates(ui_manager_);
  // Written last, so the object receives the path after Normalise.
  ApplyEdit();
  return S_OK;
}

HRESULT CNodeShapeTool::OnKeyDown(uint32_t key) {
  if (!NodeMode() || record_.empty()) return CFrameShapeTool::OnKeyDown(key);
  if (key == kToolKeyInsert) {
    EraseMarks();
    EditNodes(editor_.AddNodes());
    // Insert reports S_FALSE although the nodes were added.
    return S_FALSE;
  }
  // The range test relies on the arrow codes being adjacent, Left lowest and Down highest.
  if (key >= kToolKeyLeft && key <= kToolKeyDown && NudgeNodes(key) == S_OK) return S_OK;
  return CFrameShapeTool::OnKeyDown(key);
}

HRESULT CNodeShapeTool::OnModifierDown(uint32_t keys) {
  if (!NodeMode()) return CFrameShapeTool::OnModifierDown(keys);
  if (keys & kShiftKeys) {
    // Shift stores nothing; repeating the step shows its effect without waiting for the mouse to
    // move.
    RepeatDragStep();
    return S_FALSE;
  }
  if (!(keys & kCtrlKeys)) return S_OK;
  if (!dragging_ && cursor_id_ == kLineCursor) {
    // Ctrl over a straight segment: a drag on it now bends it.
    bend_ = true;
    SetCursorOf(kBezierCursor);
    // The pointer may be at rest, so the new cursor is put up at once.
    RefreshCursor();
  } else {
    ToolPanel().Fire(kConstrain);
    // Remembers that this press inverted the option, so that releasing Ctrl fires the command
    // again and restores it.
    ctrl_toggled_ = invoke_on_close_ = true;
  }
  return S_FALSE;
}

// Undoes what OnModifierDown did for Ctrl. Ctrl pressed and released over a straight segment
// without a drag sets bend_ and clears it again, and the line cursor returns. During a drag the
// cursor is left alone.
HRESULT CNodeShapeTool::OnModifierUp(uint32_t keys) {
  if (!NodeMode()) return CFrameShapeTool::OnModifierUp(keys);
  if (keys & kShiftKeys) {
    RepeatDragStep();
    return S_FALSE;
  }
  if (!(keys & kCtrlKeys)) return S_OK;
  if (!ctrl_consumed_) {
    if (bend_) {
      if (cursor_id_ == kBezierCursor && !dragging_) SetCursorOf(kLineCursor);
      bend_ = false;
    } else if (ctrl_toggled_) {
      ToolPanel().Fire(kConstrain);
      ctrl_toggled_ = invoke_on_close_ = false;
    }
  }
  // Cleared at every Ctrl release, so the exemption covers a single one.
  ctrl_consumed_ = false;
  return S_FALSE;
}
