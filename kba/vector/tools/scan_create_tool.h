// SPDX-License-Identifier: GPL-3.0-or-later
// The scan placement tool: it is handed an image (from an acquisition) and places it with one
// drag that keeps the image's proportions, as a bitmap object of the dragged rectangle; a click
// places it half as wide as the view. A one-shot tool.
#pragma once

#include "kba/kim.h"
#include "kba/vector/tools/base_create_tool.h"

class CScanCreateTool : public CBaseCreateTool {
 public:
  // Takes over the image, which the tool deletes once its object is made or when it goes.
  explicit CScanCreateTool(HIMAGE image);

 protected:
  ~CScanCreateTool() override;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT BeginMarks(HDC dc) override { return BeginFrameMarks(dc); }
  void EndMarks(HDC dc) override { EndFrameMarks(dc); }
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override {
    DrawFrameMarks(dc, mapper, start, current);
  }
  void TrackDrag(POINT* current) override;
  void EndDrag(POINT* end) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

 private:
  // The pointer moved onto the line of the image's proportions through the start, and snapped
  // along it.
  POINT Proportional(POINT pointer) const;

  float ratio_ = 0;  // width by height
  HIMAGE image_ = 0;
};
