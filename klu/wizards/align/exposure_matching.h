// SPDX-License-Identifier: GPL-3.0-or-later
// The matching of two photos of one scene shot from nearly the same place, turned against each
// other by a few degrees at most: the first image set in the matcher is the reference, the
// second the current photo. Blocks are compared on the grey values (19234 G + 9798 R + 3736 B)
// >> 15 by the sum of absolute differences after taking each to a mean of 0 and the reference's
// block to the current block's spread, so that exposures a few stops apart still match and
// identical blocks score 0; a flat (clipped) reference block matches nothing.
#pragma once

#include "klu/wizards/panorama/point_matcher.h"

// Up to 10 corners in each quadrant of the current photo, found on a copy of its grey levels
// spread evenly over 0 to 255 (a 20-pixel border left out; the detection threshold starts at
// 100 and is divided by 10 while fewer than 3 are found and it stays above 0.001), each matched by its 10 x 10 block and the blocks 10 pixels left, above,
// right and below it within +-radius in the reference. Every two matches at least 30 pixels
// apart propose a turn (within the matcher's angle limit) and a shift; a match agrees with a
// proposal when it lies within 3 pixels of where the proposal puts it. The proposal that most
// matches agree with, at least 4, is fitted to them again, and the matches that agree with the
// fit become the pairs. Answers their count, 0 when no proposal reached 4.
int FindMatches(CPointMatcher* matcher, int radius);

// The given points of the current photo, each searched by its n x n block within +-radius of
// where the transform (shift, degrees; rotation about the current photo's centre) puts it in
// the reference. The displacements from the predicted positions vote; with fewer than 4 within
// 3 pixels of the most agreed one the answer is 0 and no pairs are left, else every match found
// becomes a pair and the answer is their count.
int RefineMatches(CPointMatcher* matcher, int radius, double shiftX, double shiftY, double degrees, int n,
                  const POINT* points, int count);
