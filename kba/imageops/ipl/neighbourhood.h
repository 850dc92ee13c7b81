// SPDX-License-Identifier: GPL-3.0-or-later
// Neighbourhood filters of pictures and of the IPL layer: the box mean and the median over a
// window of nCols x nRows pixels with its anchor on each destination pixel. The window reaches
// past the picture's edges into a bordered copy whose sides follow the source header's border
// modes; the picture exports repeat the edge pixels.
#pragma once

#include "kba/imageops/ipl/ipl_image.h"
#include "kba/kim.h"
#include "kba/kim_ipl_filters.h"

// Box mean into the destination's region (8 and 16 bits; a 1 x 1 window copies). Refusals are
// reported under "iplBlur".
void iplBlur(IplImage* srcImage, IplImage* dstImage, int nCols, int nRows, int anchorX, int anchorY);
// Median (8 and 16 bits); an even side grows by one, the anchor stays. Refusals are reported
// under "iplMedianFilter"; the source and destination must be two headers.
void iplMedianFilter(IplImage* srcImage, IplImage* dstImage, int nCols, int nRows, int anchorX, int anchorY);

// The kinds of fixed filter; no kind names a filter yet.
enum KIMIplFilter : int;
// Applies the fixed filter of `kind`. No kind has a filter, so the destination is left as it
// is and the answer is 0 (nothing was filtered), as it is for a missing picture.
int IPLFixedFilter(HIMAGE source, HIMAGE destination, KIMIplFilter kind);
// A new picture with the median of each window, edges repeated: grey, palette and other
// pictures under 24 bits come back at 24 bits; 48-bit pictures are filtered at 16 bits a
// channel with a 3 x 3 window anchored at its centre (or nearer the corner), else through 24
// bits and returned at 48. 0 when refused or failed.
HIMAGE IPLMedianFilter(HIMAGE image, int nCols, int nRows, int anchorX, int anchorY);
