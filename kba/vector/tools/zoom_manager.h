// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom tools. The zoom manager is resident: it turns the panels' zoom commands into zoom
// requests to the attached view, zooms with Ctrl and the wheel or Ctrl and the right button, and
// offers a zoom mode while Ctrl and Space are held, in which a click starts the zoom tool. The
// zoom tool serves one gesture at a time: a click zooms in (out with Shift) at the point, a drag
// zooms to the dragged rectangle; it stays until the tools are cancelled or another zoom starts.
#pragma once

#include <cstdint>

#include "kba/vector/tools/base_tool.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/temp_mark_tool.h"

// The view's zoom requests that the tools give.
enum : uint32_t {
  kZoomSheet = 0,
  kZoomPage = 1,
  kZoomObjects = 3,
  kZoomSelection = 5,
  kZoomOut = 7,
  kZoomPrevious = 8,
  kZoomInAt = 9,
  kZoomOutAt = 11,
  kZoomRectangle = 13,
  kZoomRightClick = 14,
  kZoomShiftRightClick = 15,
};
// The event that every zoom these tools start is announced with.
constexpr uint32_t kZoomStarts = 304;

class CZoomManager final : public CBaseTool {
 public:
  CZoomManager();

 protected:
  ~CZoomManager() override;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnSetCursor(IOrvView* view) override;
  HRESULT OnModifierDown(uint32_t keys) override;
  HRESULT OnModifierUp(uint32_t keys) override;
  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnRButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnMouseWheel(IOrvView* view, POINT at, int32_t delta) override;
  void OnViewActivate(IOrvView*) override { UpdateFitSelection(); }
  void OnViewDeactivate(IOrvView*) override { mode_ = 0; }
  void OnSelectionChanged(int32_t) override { UpdateFitSelection(); }
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) override;
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;

 private:
  static constexpr uint32_t kModeOn = 0x1;
  static constexpr uint32_t kModeOut = 0x2;

  uint32_t Input() const;
  // Ctrl and Space held with no button: the zoom mode's keys.
  void FollowModeKeys(uint32_t input);
  void RefreshCursor(IOrvView* view);
  HRESULT StartZoomTool();
  // Event 304 to all tools (unless `quiet`), then the zoom; 1 without an attached view.
  HRESULT ZoomView(uint32_t code, void* data, bool quiet = false);
  HRESULT ZoomViewAt(IOrvView* view, uint32_t code, POINT at);
  // View-panel item 2 is enabled while the selection lies on the attached view's page.
  void UpdateFitSelection();

  IOrvUIManager* ui_manager_ = nullptr;  // counted
  uint32_t mode_ = 0;
  HCURSOR zoom_in_ = nullptr;
  HCURSOR zoom_out_ = nullptr;
};

class CZoomTool final : public CTempMarkTool {
 public:
  CZoomTool();

 protected:
  ~CZoomTool() override = default;

  HRESULT OnAttach(HWND mainframe) override;
  void OnFinalRelease() override;
  HRESULT OnSetCursor(IOrvView* view) override;
  HRESULT OnModifierDown(uint32_t keys) override { return OnShift(keys, false); }
  HRESULT OnModifierUp(uint32_t keys) override { return OnShift(keys, true); }
  HRESULT OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) override;
  HRESULT BeginMarks(HDC dc) override;
  void EndMarks(HDC dc) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

 private:
  HRESULT OnShift(uint32_t keys, bool zoom_in);
  // Marks tool-panel item 0 checked (or clears both its check and enabled bits) silently.
  void MarkCurrent(bool current) const;

  bool zoom_in_ = true;
  HCURSOR zoom_in_cursor_ = nullptr;
  HCURSOR zoom_out_cursor_ = nullptr;
  MarkPen pen_;
};
