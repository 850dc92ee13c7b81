// SPDX-License-Identifier: GPL-3.0-or-later
// The auto-scroll tool stands beside the tool that drags: while the left button is held and
// the pointer rests near an edge of the view, it scrolls the view every timer tick and sends
// the other tools a mouse move so that what they drag follows. It never takes their events.
// Tools that hold the pointer themselves (events 301 ... 300) switch it off meanwhile.
#pragma once

#include <cstdint>

#include "kba/vector/tools/base_tool.h"

class CAutoScrollTool final : public CBaseTool {
 public:
  CAutoScrollTool() = default;

 protected:
  ~CAutoScrollTool() override = default;

  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnLButtonUp(IOrvView* view, POINT at) override;
  void OnViewDeactivate(IOrvView* view) override;
  HRESULT OnTimer(IOrvView* view, uint64_t id) override;
  HRESULT OnOtherEvent(IOrvTool* context, uint32_t code, void* record) override;

 private:
  void StartTimer(IOrvView* view);
  void StopTimer(IOrvView* view);
  void Announce(uint32_t code, void* record = nullptr);

  int32_t disable_count_ = 0;
  int32_t timer_running_ = 0;
  int32_t scrolled_ = 0;
  int32_t button_down_ = 0;
  uint32_t timer_id_ = 0;
  int32_t edge_ticks_ = 0;
};
