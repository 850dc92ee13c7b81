// SPDX-License-Identifier: GPL-3.0-or-later
// Scaling a picture into another (the whole picture, a rectangle of it, or a one-channel alpha
// image) and its true-colour copy, for the windows that draw thumbnails and previews.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Resamples the whole source into the destination's bottom-left width x height (both of 8,
// 16, 24 or 48 bits per pixel and the same depth). Modes: 0 nearest neighbour, 1 linear, 2
// cubic, 3 supersampling, 10 and up the filters' resampler. `transfer` copies the source's
// extended data afterwards. 1 done, 0 refused.
KBA_API int IPLResize(HIMAGE source, HIMAGE destination, int width, int height, int mode, int transfer);
// The same for one-channel alpha images (8 or 16 bits per pixel), without transfer.
KBA_API int IPLResizeAlpha(HIMAGE source, HIMAGE destination, int width, int height, int mode);
// The source rectangle (picture coordinates, edges included, cut to the source) into the whole
// destination; a nonzero `scale` zooms by it instead of filling the destination.
KBA_API int IPLResizeROI(HIMAGE source, HIMAGE destination, RECT rectangle, int mode, int transfer, float scale);
// A new 24-bit copy of the image (palette and grey images get their colours, deeper ones are
// brought down) with its extended data; `profile` below 0 skips colour management. 0 for a
// null image or no memory.
KBA_API HIMAGE KimMakeTrueColor(HIMAGE image, int profile);
