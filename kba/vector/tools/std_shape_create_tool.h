// SPDX-License-Identifier: GPL-3.0-or-later
// The creation tool of the standard shapes: rectangles (also rounded), ellipses and arcs,
// regular polygons and stars with their edge templates, and month calendars. The user drags a
// frame from a corner, from its centre or, for polygons, by centre and radius with a turn;
// Shift and Ctrl switch the drawing mode while held and the wheel changes the corner radius or
// the corner count. A click without a real drag asks the size dialog of the host application
// for the shape instead. The tool stays until another tool is chosen.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/tools/base_create_tool.h"
#include "kba/vector/tools/command_group.h"

// The shape kinds.
enum : int32_t {
  kShapeRectangle = 1,
  kShapeSquare = 2,
  kShapeEllipse = 3,
  kShapeCircle = 4,
  kShapeFirstPolygon = 5,
  kShapeLastPolygon = 10,
  kShapeCalendar = 11,
};

// The month the next calendar shows: 1 to 12, then 1 again, for the life of the process.
int32_t NextCalendarMonth();

class CStdShapeCreateTool : public CBaseCreateTool {
 public:
  CStdShapeCreateTool() = default;

 protected:
  ~CStdShapeCreateTool() override;

  void OnUserInitData(void* record) override;
  HRESULT BeginMarks(HDC dc) override;
  void EndMarks(HDC dc) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* current) override;
  void EndDrag(POINT* end) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;
  HRESULT OnMouseWheel(IOrvView* view, POINT at, int32_t delta) override;
  HRESULT OnModifierDown(uint32_t bits) override { return OnModifier(bits); }
  HRESULT OnModifierUp(uint32_t bits) override { return OnModifier(bits); }
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;

 private:
  enum class Mode { kFromCorner, kFromCentre, kRotated };

  bool IsPolygon() const { return kind_ >= kShapeFirstPolygon && kind_ <= kShapeLastPolygon; }
  bool IsRectangular() const { return kind_ == kShapeRectangle || kind_ == kShapeSquare || kind_ == kShapeCalendar; }
  bool IsEllipse() const { return kind_ == kShapeEllipse || kind_ == kShapeCircle; }
  CommandGroup Commands() const;
  HRESULT OnModifier(uint32_t bits);
  // Hides the marks, lets `change` alter the tool, tracks the last pointer again and shows them.
  template <typename Change>
  void Retracked(Change change);
  void SetMode(Mode mode);
  void BuildTemplate();
  // The edge template as a profile over the tool's own arrays.
  tagFMEGAPLINE_RT Profile();
  float Sharpness();
  void SetSharpness(float sharpness);
  void ReadSharpness(const CommandGroup& commands);
  void FrameAround(POINT centre, POINT pointer, bool proportional);
  void FrameFromCorner(POINT corner, POINT pointer, bool proportional);
  // The size dialog after a click: false when it was cancelled or gave no size; otherwise the
  // frame is built at the start from what it answered.
  bool AskSize();
  HRESULT CreateShape();
  HRESULT CreateCalendar();
  // The corner radius as a fraction of half the shorter side, 0 to 1; 0 for sharp corners.
  float Rounding(double radius, double half_shorter_side) const;

  POINT corners_[4]{};
  POINT pointer_{};  // the last pointer, for tracking again after a change of mode
  HPEN solid_pen_ = nullptr, dotted_pen_ = nullptr, saved_pen_ = nullptr;
  int32_t kind_ = kShapeRectangle;
  int32_t proportional_ = 0;
  int32_t corner_radius_ = 0;
  int32_t corner_type_ = 1;
  Mode mode_ = Mode::kFromCorner;
  int32_t angle_constraint_ = 0;
  float start_angle_ = 0, end_angle_ = 0;
  int32_t arc_type_ = 0;
  std::vector<tagFPOINT> template_points_;
  std::vector<int32_t> template_kinds_;
  int32_t corner_count_ = 5;
};
