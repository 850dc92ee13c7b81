// SPDX-License-Identifier: GPL-3.0-or-later
// Intersection, difference and union of integer poly-polylines over the float polygon core:
// the closed polylines of each operand become a float path (lines and cubics), the core
// combines them under the even-odd rule, and its result path (curves kept where the result
// follows an input) comes back as a poly-polyline. Open polylines are carried through.
#pragma once

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/polygon/polygon_operation.h"

// The operation codes; 2 and other values have no operation (the result is null).
enum MPLOP_OP : int { MPLOP_INTERSECT = 0, MPLOP_DIFFERENCE = 1, MPLOP_UNION = 3 };

class MEGAPPLINE_Operator {
 public:
  MEGAPPLINE_Operator() = default;
  ~MEGAPPLINE_Operator() = default;
  MEGAPPLINE_Operator(const MEGAPPLINE_Operator&) = delete;
  MEGAPPLINE_Operator& operator=(const MEGAPPLINE_Operator&) = delete;

  // Intersection or union of the `firstCount` inputs of `first`, or the difference of
  // first[0] and each of the `secondCount` inputs of `second`. A new poly-polyline (freed with
  // Delete) whose polylines have no repeated line points and are closed when they end where
  // they start; null for an empty result, too few inputs or a failure.
  tagMEGAPPLINE_RT* CreateOutput(tagMEGAPPLINE_RT** first, int firstCount, tagMEGAPPLINE_RT** second,
                                 int secondCount, MPLOP_OP op);
  // One operation on two inputs (see CombineMegaPPLines).
  tagMEGAPPLINE_RT* CombinePair(tagMEGAPPLINE_RT* a, tagMEGAPPLINE_RT* b, MPLOP_OP op);

 private:
  // The core's polygon sets: both operands normalised, and their combination.
  PolygonOperation core_;
};

// One operation on two inputs: null inputs as their operation asks (intersection with null
// is null; a difference with a null second input, or a union with one null input, is a copy of
// the other). Both inputs come back sorted closed first, their counts unchanged. Null when
// either has no closed polyline, the result is empty, or memory cannot be obtained.
tagMEGAPPLINE_RT* CombineMegaPPLines(tagMEGAPPLINE_RT* a, tagMEGAPPLINE_RT* b, MPLOP_OP op);

// The polylines of `mppl` (kinds 1 to 4 and 100) as float path commands, each closed.
void MegaPPLineToCorePath(const tagMEGAPPLINE_RT* mppl, CFloatPath* path);
// One polyline per contour of the path, coordinates truncated toward zero; null for a path
// without contours.
tagMEGAPPLINE_RT* CorePathToMegaPPLine(const CFloatPath* path);
