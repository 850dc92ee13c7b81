// SPDX-License-Identifier: GPL-3.0-or-later
// The freehand creation tool: one drag records the pointer's track (at most 2,500 points), the
// release smooths it into Bezier segments and makes one curve object of them in one undo step.
// The track grows on the screen segment by segment while the pointer moves.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/tools/base_create_tool.h"

// The most track points one drag keeps.
constexpr int32_t kFreehandMostPoints = 2500;

class CFreeHandCreateTool final : public CBaseCreateTool {
 public:
  CFreeHandCreateTool() = default;
  ~CFreeHandCreateTool() override;
  int32_t PointCount() const { return count_; }

 protected:
  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  void OnShowMarks() override;
  void OnHideMarks() override;
  HRESULT BeginMarks(HDC dc) override;
  void EndMarks(HDC dc) override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* current) override;
  HRESULT Cancel() override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

 private:
  // The track, or only its newest segment, in view pixels.
  void DrawTrack(bool newest_only);
  void Announce(uint32_t code);
  HRESULT CreateCurve(IOrvMapper* mapper, const tagMEGAPLINE_RT& smoothed);

  HPEN pen_ = nullptr;
  HGDIOBJ saved_pen_ = nullptr;
  std::vector<POINT> points_;
  int32_t count_ = 0;
  int32_t incremental_ = 0;
  int32_t capture_announced_ = 0;
};
