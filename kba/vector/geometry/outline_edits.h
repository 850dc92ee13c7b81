// SPDX-License-Identifier: GPL-3.0-or-later
// Edits made directly on poly-polyline records: open ends lengthened or shortened, direction
// reversed, turning, a closed outline restarted at a chosen point, and closed polylines sorted in
// front of open ones. Computed coordinates are rounded to the nearest integer, halves upward.
#pragma once

#include "kba/vector/geometry/poly_polyline.h"

extern "C" {
// A new record of the same polylines in which open polyline `line` (-1: every open one) is
// lengthened at its start by `start` and at its end by `end` along its end segments; negative
// amounts shorten a straight end segment (down to its other point) and are ignored at curved
// ends, where a positive amount adds a straight piece along the end tangent. An end segment of
// no length stays as it is. Null for null.
tagMEGAPPLINE_RT* mpplExtend(const tagMEGAPPLINE_RT* mppl, int line, int start, int end);
}

// Every polyline in place, its kinds rewritten so that its segments run the other way; null does
// nothing.
void ReverseMegaPPLine(tagMEGAPPLINE_RT* mppl);
void ReverseMEGAPLINE(tagMEGAPLINE_RT* line);
// -1 when the shoelace sum over the points (cyclically) is positive, 1 when negative, else 0.
int GetMEGAPLINEOrientation(const tagMEGAPLINE_RT* line);
// Turns every point about the centre by `angle` radians, in place.
void RotateMegaPPLine(tagMEGAPPLINE_RT* mppl, float angle, const POINT* centre);
// A new closed polyline of the same shape that starts at the first line or curve point within
// 100 units of p in both axes, else at p itself on the first segment within 100 units of it (a
// curve split there). Null for an open polyline or a point on no segment.
tagMEGAPLINE_RT* RestartMEGAPLINE(const tagMEGAPLINE_RT* line, const POINT* p);
// Moves the closed polylines in front of the open ones in place (the order within each group is
// not kept) and answers how many are closed; 0 for null.
int SortMegaPPLineClosedFirst(tagMEGAPPLINE_RT* mppl);
int SortFMegaPPLineClosedFirst(tagFMEGAPPLINE_RT* mppl);
// Sorts, then sets two views over the record's line array: the closed lines and the open ones
// after them (null and 0 for a group without lines).
void SplitFMegaPPLineClosedOpen(tagFMEGAPPLINE_RT* mppl, tagFMEGAPPLINE_RT* closed, tagFMEGAPPLINE_RT* open);
