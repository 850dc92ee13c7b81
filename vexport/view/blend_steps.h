// SPDX-License-Identifier: GPL-3.0-or-later
// The intermediate shapes of a blend: two outlines made comparable point by point (one winding,
// one start, one point count), then for every step the outline, the fill and the pen moved that
// share of the way from the first end to the second, placed along the blend's path and turned,
// and drawn with the shape renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"
#include "vexport/model/multi_color.h"
#include "vexport/model/styles.h"
#include "vexport/objects/geometry.h"

namespace vexport::view {

class CMapper;
struct ShapeContext;

// One end of a blend: its outline as sub-paths of device points, its styles and the first,
// second, next-to-last and last points of its path (the directions of its line ends).
struct BlendEnd {
  std::vector<objects::Subpath> outline;
  const CFillStyle* fill;
  const CPenStyle* pen;
  POINT ends[4];
};

// What a blend's steps are made from besides its ends; a path of fewer than two points (or of
// no length) leaves the steps where they are. `mask`: every step in black, outline alone moving.
struct BlendSetting {
  int32_t steps;
  double rotation;
  const CMultiColorData* ramp;
  const POINT* path;
  int32_t path_count;
  int32_t mask;
};

// One intermediate shape, in device points.
struct BlendStep {
  std::vector<POINT> points;
  CFillStyle fill;
  CPenStyle pen;
  POINT ends[4];
};

// The steps from A to B, the first nearest A; none for fewer than one step.
std::vector<BlendStep> BlendSteps(const BlendEnd& a, const BlendEnd& b, const BlendSetting& setting);

// Draws the steps from A to B with the shape renderer: in document units through the mapper on
// a device of kind 6, else on device points.
void DrawBlendSteps(HDC dc, const BlendEnd& a, const BlendEnd& b, const BlendSetting& setting, const CMapper* mapper,
                    const ShapeContext* context, const RECT* update);

}  // namespace vexport::view
