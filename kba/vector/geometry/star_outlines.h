// SPDX-License-Identifier: GPL-3.0-or-later
// Star outlines from a frame of four points and a profile. The profile is a float polyline of
// (position, radius factor) pairs with the kinds the outline's points get: the position counts
// in arms (0 to 1 spans one arm) as arc length along the ellipse inscribed in the frame, the
// factor scales the distance from the frame's centre to that ellipse; its last point closes the
// arm. The construction also runs backwards: from an arm the user edited to the profile.
#pragma once

#include "kba/vector/geometry/poly_polyline.h"

// The smallest radius factor of the profile (its first point included); 0 for an empty profile.
float GetStarSharpness(const tagFMEGAPLINE_RT* profile);
// Rescales the factors so that the smallest becomes `sharpness` and the largest keeps its value;
// a profile whose factors are all equal stays as it is.
void SetStarSharpness(tagFMEGAPLINE_RT* profile, float sharpness);
// One closed polyline of `arms` arms, or null when the frame has no centre or there are no arms.
tagMEGAPPLINE_RT* CreateMegaPPLineAsStar(const POINT* p1, const POINT* p2, const POINT* p3, const POINT* p4,
                                         const tagFMEGAPLINE_RT* profile, unsigned long arms);
// Scales the frame about its centre and the profile's factors so that the largest factor is 1
// (the outline stays where it was). A profile without a positive factor is left alone.
void NormalizeStar(POINT* p1, POINT* p2, POINT* p3, POINT* p4, tagFMEGAPLINE_RT* profile);
// The first arm of the star as one open polyline of the profile's points, after normalising the
// frame and the profile in place; null when the frame has no centre or there are no arms.
tagMEGAPPLINE_RT* Get1SegmentFromStar(POINT* p1, POINT* p2, POINT* p3, POINT* p4, tagFMEGAPLINE_RT* profile,
                                      unsigned long arms);
// The profile that draws the edited first arm: when the arm's first point (or, with the first in
// place, its last) moved by 1016 units (1/25 inch) or more in x or y, the frame turns with it
// about its centre and `rotated` becomes 1, else 0. A
// new profile (freed with Delete), the frame normalised with it; null when the frame has no
// centre, there are no arms or the arm has fewer than 2 points.
tagFMEGAPLINE_RT* CreateRelativeSegmentUsingModifiedAbsoluteOne(POINT* p1, POINT* p2, POINT* p3, POINT* p4,
                                                                const tagMEGAPLINE_RT* edited, unsigned long arms,
                                                                const tagFMEGAPLINE_RT* profile, int& rotated);
