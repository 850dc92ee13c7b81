// SPDX-License-Identifier: GPL-3.0-or-later
// A guide line of a page: horizontal (at a y) or vertical (at an x), across the whole view or
// as a segment from start to end, hidden, locked or highlighted. It keeps its stored form,
// moves, pulls nearby points onto itself, draws itself dotted and describes itself for the
// transport; dragging comes with the view.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/model/obj_base.h"
#include "vexport/objects/bound_rect.h"

namespace vexport {

namespace view {
class CMapper;
}

constexpr uint32_t kTypeGuideLine = 11;
constexpr uint32_t kTypeGLine = 13;

// What every guide line keeps: whether it is hidden, locked or highlighted. On its own it has no
// place on the page: it stores those three, draws nothing, pulls no point, is never hit and never
// dragged. The guide lines pages use are CGLine.
class CGuideLine : public CObjBase {
 public:
  CGuideLine() = default;

  uint32_t GetType() override { return kTypeGuideLine; }
  // Three integers: hidden, locked, highlighted.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  virtual void GetInfo(int32_t[4], const POINT*) const {}
  virtual void DrawLine(HDC, const view::CMapper*, const tagBOUNDRECT*, int32_t) const {}
  virtual int32_t Snap(const POINT*, POINT*, int32_t*, int32_t*, int32_t) const { return 0; }
  virtual int32_t HitDistance(const POINT*, const view::CMapper*) const { return -1; }
  virtual int32_t BeginDrag(HWND, const view::CMapper*, const tagBOUNDRECT*) { return 0; }
  virtual void EndDrag(int32_t) {}
  virtual void DragTo(const POINT*) {}

 protected:
  CGuideLine(int32_t highlighted, int32_t locked) : locked_(locked), highlighted_(highlighted) {}

  int32_t hidden_ = 0;
  int32_t locked_ = 0;
  int32_t highlighted_ = 0;
};

class CGLine : public CGuideLine {
 public:
  // A line filled in by Load.
  CGLine() = default;
  // A segment from start to end at `position`, shown.
  CGLine(int32_t position, int32_t start, int32_t end, int32_t horizontal, int32_t highlighted, int32_t locked);

  uint32_t GetType() override { return kTypeGLine; }
  // Eight integers: the three of every guide line, then segment, horizontal, position, start, end.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  // Orientation and position; start and end only for a segment.
  int32_t SetLine(int32_t horizontal, int32_t position, int32_t start, int32_t end);
  // A horizontal line pulls the point's y (a vertical one its x) onto its position when the
  // distance is below `tolerance` and below the best distance of that axis so far, which it then
  // becomes; 1 when it pulled.
  int32_t Snap(const POINT* point, POINT* out, int32_t* best_x, int32_t* best_y, int32_t tolerance) const override;
  // A line within the area (document units, edges excluded) as every second pixel in NOT-XOR:
  // a segment from start to end, a whole line across the mapper's window; magenta (segment) or
  // green when highlighted, else grey (segment) or blue.
  void DrawLine(HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t highlight) const override;
  // The transport's 16 bytes: the kind bits (2 for a segment, 1 for horizontal), then position,
  // start and end moved by the offset along the line's own axis.
  void GetInfo(int32_t info[4], const POINT* offset) const override;

  // How far (document units) the point lies from the line when within 3 pixels of the mapper
  // across it, else -1; a locked line is never hit.
  int32_t HitDistance(const POINT* point, const view::CMapper* mapper) const override;
  // Dragging on the window: the line follows the pointer in NOT-XOR (so that drawing it again
  // takes it away) and the cursor shows the direction it moves in. BeginDrag answers 0 when the
  // window's DC cannot be had; EndDrag with `commit` moves the line to where it was dragged,
  // without it the line stays (drawn again where it was).
  int32_t BeginDrag(HWND window, const view::CMapper* mapper, const tagBOUNDRECT* area) override;
  void DragTo(const POINT* point) override;
  void EndDrag(int32_t commit) override;
  bool IsDragging() const { return dragging_ != 0; }

  bool IsHorizontal() const { return horizontal_ != 0; }
  int32_t Position() const { return position_; }
  int32_t End() const { return end_; }

 private:
  int32_t segment_ = 0;
  int32_t horizontal_ = 0;
  int32_t position_ = 0;
  int32_t start_ = 0;
  int32_t end_ = 0;

  // The line drawn at a position, lit as asked.
  void DrawLineAt(HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t position, bool lit) const;

  int32_t shown_ = 0;
  HWND drag_window_ = nullptr;
  HDC drag_dc_ = nullptr;
  int32_t drag_position_ = 0;
  const view::CMapper* drag_mapper_ = nullptr;
  tagBOUNDRECT drag_area_;
  int32_t dragging_ = 0;
  HCURSOR drag_cursor_ = nullptr;
};

}  // namespace vexport
