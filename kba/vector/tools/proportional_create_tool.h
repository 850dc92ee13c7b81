// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the placement tools: one drag that keeps the proportions of what is placed, shown
// as the plain frame; a one-shot tool that hands back to the control tool at its final release.
#pragma once

#include "kba/vector/tools/base_create_tool.h"

class CProportionalCreateTool : public CBaseCreateTool {
 protected:
  CProportionalCreateTool();

  // The base attach, then the placement cursor.
  HRESULT OnAttach(HWND mainframe) override;
  HRESULT BeginMarks(HDC dc) override { return BeginFrameMarks(dc); }
  void EndMarks(HDC dc) override { EndFrameMarks(dc); }
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override {
    DrawFrameMarks(dc, mapper, start, current);
  }
  void TrackDrag(POINT* current) override;
  void EndDrag(POINT* end) override;

  // The pointer moved onto the line of the proportions through the start, and snapped along it.
  POINT Proportional(POINT pointer) const;
  void SetCursorNow();

  float ratio_ = 0;  // width by height; 0 places freely
};
