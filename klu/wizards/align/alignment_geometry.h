// SPDX-License-Identifier: GPL-3.0-or-later
// The rigid model of the alignment of a photo to the reference of a series: a rotation theta
// (degrees) about the photo's centre (W / 2, H / 2) followed by a shift (sx, sy), so that
// p_ref = R(theta) (p - c) + c + s with R(theta) = [cos, -sin; sin, cos]. Coordinates are
// picture pixels, x to the right, y downward. Also the outlier rejection of point pairs under
// that model and the inward-rounded frame that an aligned photo still covers.
#pragma once

#include "platform/win/types.h"

// True when the transform moves nothing worth a resampling: |sx|, |sy| <= 0.001 and
// |theta| <= 0.00001.
bool IsEmptyTransform(double sx, double sy, double theta);

// Sorts the pairs by their city-block residual under the model (stable, both arrays along) and
// answers how many of the best to keep: those up to the first pair, from position n / 2 on,
// whose residual exceeds twice the (n / 2)-th smallest. Fewer than four pairs are all kept in
// their order.
int RejectOutlierPairs(float (*referencePoints)[2], float (*currentPoints)[2], int n, double sx, double sy,
                       double theta, int W, int H);

// The corner (x, y) of a W x H frame mapped by the model, fractions dropped, then rounded inwards:
// a corner on the left (top) half whose dropped fraction exceeds 0.01 moves one pixel right (down).
POINT TransformCorner(int x, int y, int W, int H, double sx, double sy, double theta);

// The common crop (medium pixels of the reference) scaled by k to an image of another size,
// rounded inwards: left and top move one pixel in when the dropped fraction exceeds 0.01,
// right and bottom lose their fractions.
RECT ScaleCropRect(const RECT& crop, double k);

// The rectangle inside the mapped W x H frame bounded by its four inward-rounded corners; with
// update set, the running crop is narrowed to it as well.
void IntersectTransformedFrame(int W, int H, double sx, double sy, double theta, RECT* out, RECT* runningCrop,
                               bool update);
