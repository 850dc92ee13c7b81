// SPDX-License-Identifier: GPL-3.0-or-later
// Picture operations of the IPL layer that other modules call: hue, lightness and saturation
// in HLS, copies and the bitwise inverse between pictures, and the box mean. Rectangles are in
// picture coordinates (y downwards) with every edge included. 1 done, 0 refused or failed.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "platform/win/types.h"

// Hue shift in degrees, lightness and saturation in per cent (-100..100), inside the
// rectangle; outside it the destination gets the source's colours.
KBA_API int IPLHLSColorBalance(HIMAGE source, HIMAGE destination, const RECT& rect, int hue, int lightness,
                               int saturation);
// The saturation of hues in the range scaled, fading towards the range's ends over
// `smoothness` per cent of half the range.
KBA_API int IPLHLSDesaturateSmoothEdge(HIMAGE source, HIMAGE destination, const RECT& rect, int rangeStart,
                                       int rangeEnd, int saturation, int smoothness);

// The whole source with its top-left corner at (x, y) of the destination. A source that would
// begin left of the destination or reach below its bottom row draws nothing (0); rows above
// the top and columns past the right edge are left out.
KBA_API int IPLBlt(HIMAGE source, HIMAGE destination, int x, int y);
// The bitwise inverse of the source rectangle into the destination rectangle (note the order).
KBA_API int IPLNot2(HIMAGE source, HIMAGE destination, const RECT& destinationRect, const RECT& sourceRect);

// Box mean of a picture into another of its size and bits per pixel, edges repeated.
// 1 done, 0 refused (an anchor outside the window, pictures that differ) or failed.
KBA_API int IPLBlur(HIMAGE source, HIMAGE destination, int nCols, int nRows, int anchorX, int anchorY);
// IPLBlur with a size x size window anchored at size / 2.
KBA_API int IPLBlurCenter(HIMAGE source, HIMAGE destination, int size);
