// SPDX-License-Identifier: GPL-3.0-or-later
// The one-drag tool: the left button goes down in a view, the pointer moves while the tool
// shows a figure in exclusive-or, the button comes up and the tool acts. The drag holds the
// view's mouse capture, a device context of its window, the view's mapper and one pause of the
// views' background drawing from the press to the release. Points reach the derived tool in
// document units. Escape, the loss of the view and the cancel of transient tools end a drag
// without effect.
#pragma once

#include <cstdint>

#include "kba/vector/tools/base_tool.h"
#include "kba/vector/tools/mark_hide_counter.h"

struct IOrvMapper;

class CTempMarkTool : public CBaseTool {
 protected:
  CTempMarkTool() = default;
  ~CTempMarkTool() override;

  // The derived tool's part of a drag.
  // At the press, with the drag's device context; a negative answer aborts the press.
  virtual HRESULT BeginMarks(HDC) { return S_OK; }
  // At the release, before the context goes (restores pens).
  virtual void EndMarks(HDC) {}
  // Draws the figure in exclusive-or: twice leaves the surface as it was.
  virtual void DrawMarks(HDC, IOrvMapper*, POINT /*start*/, POINT /*current*/) {}
  // Non-zero refuses the press.
  virtual HRESULT CanStart(POINT, IOrvMapper*) { return S_OK; }
  // A completed drag; the answer is the button-up's.
  virtual HRESULT Finish(IOrvMapper*, POINT /*start*/, POINT /*end*/) { return S_OK; }
  virtual HRESULT Cancel() { return S_OK; }
  // The start point once mapped, each new pointer point and the release point; each may move it.
  virtual void StartDrag(POINT*) {}
  virtual void TrackDrag(POINT*) {}
  virtual void EndDrag(POINT*) {}
  // The drag is over and all it held is given back: `at` is the release's view point, `result`
  // the finish's answer (1 also for a cancelled drag).
  virtual void DragEnded(POINT /*at*/, HRESULT /*result*/) {}

  void OnFinalRelease() override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnLButtonUp(IOrvView* view, POINT at) override;
  void OnViewDeactivate(IOrvView* view) override;
  void OnShowMarks() override;
  void OnHideMarks() override;
  HRESULT OnKeyDown(uint32_t key) override;
  void OnCancelTransient() override;

  // Ends a drag in progress as cancelled where the pointer is now.
  void CancelDrag();
  // The view point in document units through the drag's mapper.
  POINT ToDocument(POINT at) const;

  int32_t no_guide_line_query_ = 0;
  int32_t dragging_ = 0;
  int32_t declined_ = 0;
  IOrvMapper* drag_mapper_ = nullptr;  // counted
  HDC drag_dc_ = nullptr;
  POINT start_{};
  POINT current_{};
  POINT last_pointer_{};
  MarkHideCounter hidden_{2};
  int32_t no_move_yet_ = 0;
  int32_t one_shot_ = 0;
  int32_t keep_once_ = 0;
  int32_t reset_current_tool_ = 0;
  int32_t tool_number_ = 0;
  int32_t edit_after_create_ = 0;

 private:
  HRESULT EndDragAt(POINT at, bool cancelled);
  void ReleaseDragContext();
  void CommandAllViews(uint32_t command);
  void DrawFigure();

  IOrvView* drag_view_ = nullptr;  // counted, the view of the drag
  HWND drag_window_ = nullptr;
};
