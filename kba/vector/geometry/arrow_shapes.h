// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in arrow heads: fourteen float shapes around the origin.
#pragma once

#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/poly_polyline.h"

class OutlineRenderer;
struct tagPenStylePack;

constexpr int kBuiltInArrowCount = 14;

// A new shape of built-in arrow *index (0 to 13; freed with Delete) and its inset (2 for
// shapes 0, 1, 2 and 13, else 0). With *index -1 it stores the number of shapes there and
// answers null; null also for any other index.
tagFMEGAPPLINE_RT* CreateDefaultArrows(int* index, int* inset);

// A user's outline as an arrow shape: centred on the origin and scaled so that the larger side of
// its box is 10 units; kinds and closed flags kept. Null for null or an outline without a point.
tagFMEGAPPLINE_RT* CreateArrowFromMEGAPPLINE(const tagMEGAPPLINE_RT* mppl);

// Maps the shape's box onto the rectangle (a side of no size keeps its scale of 1).
void ModifyArrow(tagFMEGAPPLINE_RT* shape, const tagFRECT& target);
// Mirrors or centres the shape about its box: flips y or x about the box's centre, or moves the
// box so that its centre lies on y = 0 or on x = 0. Other operations change nothing.
enum ArrowOperation : int {
  kArrowFlipVertical = 0,
  kArrowFlipHorizontal = 1,
  kArrowCentreVertical = 2,
  kArrowCentreHorizontal = 3,
};
void ModifyArrow(tagFMEGAPPLINE_RT* shape, ArrowOperation operation);

// Draws the shape into the rectangle as a preview: 10 shape units become half the rectangle's
// smaller side, the origin its centre line's left end plus that; with `mirror` it is mirrored
// about the rectangle's upright centre line. Closed lines are drawn with the selected pen and
// brush, open ones stroked with the pen by the renderer. The caller's shape is not changed.
void DrawArrow(HDC dc, const RECT& rect, const tagFMEGAPPLINE_RT* shape, const tagPenStylePack* pen, int mirror,
               OutlineRenderer& renderer);
