// SPDX-License-Identifier: GPL-3.0-or-later
// The curve creation tool: a curve built node by node, each drag adding one straight or curved
// segment. The curve object is made after the first segment and updated after each further
// one; the curve ends when it closes on its first node, when the user finishes or cancels it,
// or after one segment in the single-segment variants.
#pragma once

#include <cstdint>

#include "kba/vector/tools/base_create_tool.h"
#include "kba/vector/tools/curve_node_editor.h"

class CCurveCreateTool final : public CBaseCreateTool {
 public:
  CCurveCreateTool() = default;
  ~CCurveCreateTool() override;
  bool InProgress() const { return !idle_; }
  const CCurveNodeEditor& Editor() const { return editor_; }

 protected:
  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  HRESULT OnKeyDown(uint32_t key) override;
  HRESULT OnModifierDown(uint32_t modifier) override;
  HRESULT OnModifierUp(uint32_t modifier) override;
  void OnCancelTransient() override;
  void OnEvent303() override { CancelCurve(); }
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) override;
  HRESULT BeginMarks(HDC dc) override;
  void EndMarks(HDC dc) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  // The curve in progress in a view being painted, in exclusive-or.
  void OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* current) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

 private:
  // The handle of the end node follows the pointer; its mirror is the second control point.
  void PullEndHandle(POINT pointer);
  POINT Constrained(POINT origin, POINT pointer) const;
  // The pointer snapped onto the first node when it lies within 5 pixels of it.
  POINT OntoFirstNode(POINT point) const;
  bool Within(POINT a, POINT b, int pixels) const;
  void SetCurved(bool curved);
  void SetHandleMode(bool on);
  // Tracks the last pointer again after a change of mode, redrawing the figure.
  void Retrack();
  void Enable(uint32_t command, bool enabled);
  void ShowIdleCommands();
  void ShowHandles(bool shown);
  // A press on an end node of an open curve under the point continues that curve from the node.
  void ContinueCurveAt(POINT press);
  // Loads the object's outline and takes the end node at the press as the next anchor; false
  // when no open end of it lies there.
  bool TakeUpCurve(IOrvObject* object, POINT press, int tolerance);
  // Ends the curve in progress; what was committed stays.
  void Reset();
  // Takes the curve's marks off the views, then ends it.
  void CancelCurve();
  // The curve's marks in every view: shown as the tool stands now, or taken away. Views paint
  // what was last shown, so taking the marks away always undoes exactly what is on screen.
  void ShowCurveMarks();
  void HideCurveMarks();
  HRESULT Commit();

  HPEN control_pen_ = nullptr;
  HGDIOBJ saved_pen_ = nullptr;
  HGDIOBJ saved_brush_ = nullptr;
  int32_t continuing_ = 0;
  int32_t straight_only_ = 0;
  POINT anchor_{};
  POINT control_{};
  POINT end_{};
  POINT second_{};
  int32_t curved_ = 0;
  int32_t idle_ = 1;
  int32_t handles_shown_ = 1;
  CCurveNodeEditor editor_;
  int32_t angle_constraint_ = 0;
  int32_t continue_curves_ = 1;
  int32_t handle_mode_ = 0;
  int32_t handle_moved_ = 0;
  // Shift held during a drag: the end node travels with its handle, kept this far from it.
  int32_t shift_held_ = 0;
  POINT handle_offset_{};
  POINT tracked_pointer_{};
  POINT first_node_{};
  // The press of this drag placed a segment's end.
  int32_t segment_ = 0;
  // What the views show of the curve in progress; nothing while `in_progress` is false.
  struct ShownMarks {
    bool in_progress = false;
    bool curved = false;
    bool handles = false;
    bool handle_moved = false;
    POINT anchor{};
    POINT control{};
  } shown_;
};
