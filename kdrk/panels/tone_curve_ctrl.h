// SPDX-License-Identifier: GPL-3.0-or-later
// The tone-curve control: a square plot of input against output (0 to 255) with up to 32
// points through which a Catmull-Rom curve runs. The user drags a point, adds one by pressing
// on the curve and removes one (not the ends) with the right button; each gesture is reported
// to the parent once, as EN_CHANGE, 100 ms after its last movement or at once on 0x8083.
#pragma once

#include <vector>

#include "kdrk/settings/param_lib.h"
#include "platform/ui/afx/afxwnd.h"

namespace kdrk {

class CThemeToneCurve : public CWnd {
 public:
  static constexpr int kMaxPoints = kToneCurvePoints;
  static constexpr UINT_PTR kChangeTimer = 1057;
  static constexpr UINT kChangeDelayMs = 100;
  // How near, in curve units on each axis, the mouse must be to a point or to the curve.
  static constexpr int kReach = 10;

  CThemeToneCurve();
  ~CThemeToneCurve() override;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id, int scheme);
  // A null cursor keeps the one in use.
  void SetCursors(HCURSOR add, HCURSOR move);
  // The block's points when it holds 2 to 32 of them, else the straight line; not reported.
  void SetPoints(const ToneCurveBlock* block);
  // Into a block whose size word is right; any other is left alone.
  void GetPoints(ToneCurveBlock* block) const;

  int PointCount() const { return count_; }
  POINT Point(int index) const { return points_[static_cast<size_t>(index)]; }
  // The curve's samples as the last paint made them.
  const std::vector<POINT>& Curve() const { return curve_; }
  // The plot area in client pixels, and the conversions between it and curve units.
  RECT PlotArea() const;
  POINT ToPixel(POINT point) const;
  POINT FromPixel(POINT pixel) const;
  // The samples of the curve through the points, their y held to 0 to 255.
  std::vector<POINT> Sample() const;
  HCURSOR CurrentCursor() const { return cursor_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void EraseBackground(HDC dc);
  void Paint(HDC dc);
  int PointNear(POINT at) const;
  bool CurveNear(POINT at) const;
  void OnMouseMove(POINT pixel);
  void OnLeftDown(POINT pixel);
  void OnRightDown(POINT pixel);
  void EndDrag();
  void ScheduleChange();
  void ReportChange();
  void Repaint();

  POINT points_[kMaxPoints]{};
  int count_ = 0;
  std::vector<POINT> curve_;
  int drag_ = -1;
  int scheme_ = 1;
  HCURSOR cursor_ = nullptr, arrow_ = nullptr, add_ = nullptr, move_ = nullptr;
  UINT_PTR pending_ = 0;
};

}  // namespace kdrk
