// SPDX-License-Identifier: GPL-3.0-or-later
// The pan tool stands beside the active tool and carries the editor's panning conventions: a
// drag with the middle button pans the view; while Space is held (or once after the pan
// command) a left-button drag pans; Alt held during a left-button drag switches snapping to
// the grid and to guide lines off until it is released; the wheel scrolls (sideways with Shift).
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "kba/vector/tools/base_tool.h"

class CPanTool final : public CBaseTool {
 public:
  static constexpr uint32_t kLeftDown = 0x01;
  static constexpr uint32_t kSnapSuspended = 0x02;
  static constexpr uint32_t kSavedPageGuideSnap = 0x04;
  static constexpr uint32_t kSavedMasterGuideSnap = 0x08;
  static constexpr uint32_t kSavedGridSnap = 0x10;
  static constexpr uint32_t kPanning = 0x20;
  static constexpr uint32_t kMiddleDown = 0x40;
  static constexpr uint32_t kPanMode = 0x80;

  CPanTool();
  uint32_t PanFlags() const { return pan_flags_; }

 protected:
  ~CPanTool() override = default;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnSetCursor(IOrvView* view) override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnMButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnLButtonUp(IOrvView* view, POINT at) override;
  HRESULT OnMButtonUp(IOrvView* view, POINT at) override;
  HRESULT OnMouseWheel(IOrvView* view, POINT at, int32_t delta) override;
  void OnViewDeactivate(IOrvView* view) override;
  HRESULT OnModifierDown(uint32_t keys) override;
  HRESULT OnModifierUp(uint32_t keys) override;
  HRESULT OnUICommand(void* first, IOrvView* view, IOrvUIManager* manager, uint32_t group, uint32_t command) override;
  void OnCancelTransient() override;
  void OnRangeEvent(IOrvTool* context, uint32_t code, void* record) override;
  HRESULT OnOtherEvent(IOrvTool* context, uint32_t code, void* record) override;

 private:
  void EnterPanMode();
  void LeavePanMode();
  HRESULT BeginPan(IOrvView* view, POINT at);
  HRESULT EndPan(IOrvView* view);
  // Ends a pan drag in progress, then leaves pan mode unless Space still holds it.
  void EndTransient();
  uint32_t InputState() const;
  // Space belongs to the text being typed into a text object.
  bool TypingText() const;
  void SuspendSnapping();
  void ResumeSnapping();

  uint32_t pan_flags_ = 0;
  POINT last_{};
  HCURSOR pan_cursor_ = nullptr;
  IOrvView* pan_view_ = nullptr;  // not counted: the view of the pan drag, while it lasts
  COrvSmartPtr<IOrvVirtualLayers> layers_;
};
