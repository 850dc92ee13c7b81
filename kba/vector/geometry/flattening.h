// SPDX-License-Identifier: GPL-3.0-or-later
// Curve flattening: the curves of poly-polylines as runs of points for fills, hit tests and
// output. One fixed scheme serves every curve: parameters on a 1/32 grid, the grid step chosen
// from the size of the curve's control polygon (16, 8, 4, 2 or 1 for a measure |dx| + |dy| over
// its legs of at most 5, 10, 15, 20 or more), so that a curve gives 3 to 33 points. The
// flatteners allocate nothing; with a null output they answer the largest count they can give.
// Rounded means toward zero after adding 0.5.
#pragma once

#include <cstdint>

#include "kba/vector/geometry/poly_polyline.h"

struct POLYGON {
  POINT* points;
  int32_t count;
};
struct FPPOLY {
  tagFPOINT** contours;  // one array per contour
  int32_t* counts;
  int32_t count;
};
struct MSPPOLY {
  POINT* points;    // all contours back to back
  int32_t* counts;  // one per contour
  int32_t count;
};

// Cubics of four points: a sample equal to the last point written is skipped, and so is the end
// point (RenderBezierToInt always writes the end point).
int RenderBezier(const tagFPOINT* points, tagFPOINT* out);
int RenderBezierInt(const POINT* points, POINT* out);
int RenderBezierToInt(const tagFPOINT* points, POINT* out);
// Quadratics of three points (start, control, end), every sample written.
int RenderQuadBezier(const tagFPOINT* points, tagFPOINT* out);
int RenderQuadBezierToInt(const tagFPOINT* points, POINT* out);
int RenderQuadBezierInt(const POINT* points, POINT* out);
// The same from three separate points.
int RenderQuadBezier3(const tagFPOINT& start, const tagFPOINT& control, const tagFPOINT& end, tagFPOINT* out);
int RenderQuadBezier3ToInt(const tagFPOINT& start, const tagFPOINT& control, const tagFPOINT& end, POINT* out);
int RenderQuadBezierInt3(const POINT& start, const POINT& control, const POINT& end, POINT* out);

// Upper bounds of the points a polyline or poly-polyline flattens to; 0 for null.
int32_t GetMEGAPLINEPolygonSize(const tagMEGAPLINE_RT* line);
int32_t GetMPPLinePolygonSize(const tagMEGAPPLINE_RT* mppl);
int32_t GetFMPPLinePolygonSize(const tagFMEGAPPLINE_RT* mppl);
// That of one line of a float poly-polyline.
int32_t GetFMPLinePolygonSize(const tagFMEGAPPLINE_RT* mppl, int32_t index);

// One polyline flattened; freed with Delete(POLYGON&).
POLYGON MEGAPLINEToPOLYGON(const tagMEGAPLINE_RT* line);
// Every polyline flattened into the caller's record (null arrays and count 0 for null input);
// freed with FreeMSPPOLY.
MSPPOLY* MegaPPLineToMSPPOLY(MSPPOLY* out, const tagMEGAPPLINE_RT* mppl);

void Delete(POLYGON& polygon);
// Every float polyline flattened into a new heap record of integer points; null for null input or
// no lines; freed with DestroyMSPPOLY.
MSPPOLY* FMegaPPLineToMSPPOLY(const tagFMEGAPPLINE_RT* mppl);
// Every float polyline into a float contour of its own: its first point, then only points whose
// rounded coordinates differ from the last one's; contours under 2 points count 0. Freed with
// Delete(FPPOLY).
FPPOLY FMegaPPLineToFPPOLY(const tagFMEGAPPLINE_RT* mppl);

// A polygon set's contours as start pointers into its point array, with a copy of the counts;
// the caller frees both arrays with delete[]. Null arrays and count 0 for an empty set.
struct MSPPOLYCONTOURS {
  POINT** starts;
  int32_t* counts;
  int32_t count;
};
MSPPOLYCONTOURS* GetMSPPOLYContours(MSPPOLYCONTOURS* view, const MSPPOLY* polygons);

void FreeMSPPOLY(MSPPOLY& polygons);
void DestroyMSPPOLY(MSPPOLY* polygons);
void Delete(FPPOLY polygons);
