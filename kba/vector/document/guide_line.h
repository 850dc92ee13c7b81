// SPDX-License-Identifier: GPL-3.0-or-later
// A guide line of a page: horizontal (a y position) or vertical (an x position), across the page
// or limited to a stretch from start to end, drawn dotted and attracting points.
#pragma once

#include <cstdint>

#include "kba/node_server.h"
#include "kba/orv_document.h"

constexpr uint32_t kGuideHorizontal = 0x1;
constexpr uint32_t kGuideLimited = 0x2;
// The answer of GetDistance for a limited line, which is never the nearest.
constexpr uint32_t kGuideNoDistance = 0xFFFFFFFFu;

class CGuideLine : public CObjBase {
 public:
  // Filled later through SetData.
  CGuideLine() = default;
  // A limited line.
  CGuideLine(int32_t position, int32_t start, int32_t end, int32_t horizontal);
  // A line across the page.
  CGuideLine(int32_t position, int32_t horizontal);

  // Draws the line dotted in view coordinates when its position lies strictly inside `visible`
  // (document coordinates): purple when highlighted or limited, else blue.
  virtual void Draw(HDC dc, IOrvMapper* mapper, const RECT* visible, int highlighted);
  // Moves the point's coordinate across the line onto it when it is nearer than the tolerance
  // and than the best so far; 1 when it did.
  virtual int Snap(const POINT* point, POINT* snapped, int* best_x, int* best_y, int tolerance);
  // The distance of a point across the line; kGuideNoDistance for a limited line.
  virtual uint32_t GetDistance(const POINT* point);
  virtual void GetData(tagGUIDELINEDATA* data);
  virtual void SetData(const tagGUIDELINEDATA* data);

  bool IsLimited() const { return limited_ != 0; }
  bool IsHorizontal() const { return horizontal_ != 0; }
  int32_t Position() const { return position_; }

 private:
  int32_t limited_ = 0;
  int32_t horizontal_ = 0;
  int32_t position_ = 0;
  int32_t start_ = 0;
  int32_t end_ = 0;
};
