// SPDX-License-Identifier: GPL-3.0-or-later
// Arrow heads at the ends of open sub-paths: each head is an outline in pen widths whose origin
// sits on the sub-path's end point and whose positive x axis points back along the line, scaled
// by the pen's width. Its closed parts are filled in the pen's colour, its open parts stroked by
// the pen itself, solid and without arrows.
#pragma once

#include "kba/vector/pen/stroke_call.h"

// A new copy of `arrow` (freed with Delete) placed at `end`, the first or last point of a line,
// turned to the direction from `inner` (the point next to it) to `end`, and scaled by `unit`.
// Coinciding points count as the direction (1, 0).
tagFMEGAPPLINE_RT* PlaceArrowHead(const tagFMEGAPPLINE_RT* arrow, tagFPOINT end, tagFPOINT inner, float unit,
                                  bool at_start);

// The heads of every open line of `path` with at least two points, start heads first.
void DrawArrowHeads(const StrokeCall& call, const tagPenStylePack& pen, const PenSizes& sizes,
                    const tagFMEGAPPLINE_RT* path);
