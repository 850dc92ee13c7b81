// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry of blend groups and the helpers that need a view or a fill style: the stops of an
// intermediate gradient, a step moved along the blend's path, the centre test of a contour fill,
// the hit test of a blend's intermediate shapes, and the hit test of a polyline on a view.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"
#include "vexport/model/styles.h"
#include "vexport/objects/geometry.h"

namespace vexport::view {
class CMapper;
}

namespace vexport::objects {

// geoHitPolyline with the tolerance of 3 pixels of `mapper`; 0 without a mapper.
int32_t geoHitPolyline2(const POINT* points, int32_t count, POINT p, int32_t pen_width, const view::CMapper* mapper);

// Whether the list is a closed ring: more than two points, the last equal to the first.
bool geoIsClosedRing(const std::vector<POINT>& points);

// The first sub-paths of the two ends made comparable point by point: when A's is closed, both
// wound the same way and started at their topmost vertex; the shorter then resampled to the
// other's count. False when they have no points or their counts still differ.
bool geoMatchBlendOutlines(const std::vector<Subpath>& a, const std::vector<Subpath>& b, std::vector<POINT>* from,
                           std::vector<POINT>* to);

// The fill the steps of a blend start from: A's, or B's when only A is solid, holding the stops
// of both. When exactly one end is solid, that end's stops become two of its own colour.
CFillStyle geoBlendFillTemplate(CFillStyle* fill_a, CFillStyle* fill_b);

// Recolours T's stops: at every position from 0 to 100 that holds a stop of A or of B, the next
// stop of T takes the mix of A's and B's gradient colours there, `x` of the way from A to B.
// T holds one stop per such position; stops of T beyond those keep their colours.
void geoBlendColorStops(const CFillStyle& a, const CFillStyle& b, CFillStyle* t, double x);

// Moves the point set so that its centroid lies the share `along` (0 to 1) of the way along the
// path, turned by `angle` degrees about that centroid. A path without length only turns the set;
// a share past the path's end puts the centroid on its last point.
void geoPlaceAlongPath(const POINT* path, int32_t path_count, double along, double angle, POINT* set,
                       int32_t set_count);

// Whether a contour fill can radiate from its centre in the polygon: 1 when the centre lies
// inside and the corners turn one way round it. A centre outside sets the fill's angle to 0.
int32_t geoCheckRadialCentre(const POINT* points, int32_t count, CFillStyle* fill);

// 1 when p hits one of the `steps` intermediate shapes of the blend from A to B along `path`
// (only the first sub-path of each end takes part); `steps` itself when it is below 1. When
// exactly one end fill is solid, that end fill's stops become two of its own colour.
int32_t geoBlendHitTest(POINT p, const std::vector<Subpath>& a, const std::vector<Subpath>& b, int32_t steps,
                        double angle, CFillStyle* fill_a, CFillStyle* fill_b, const CPenStyle& pen_a,
                        const CPenStyle& pen_b, const view::CMapper* mapper, const POINT* path, int32_t path_count);

}  // namespace vexport::objects
