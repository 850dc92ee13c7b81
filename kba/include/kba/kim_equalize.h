// SPDX-License-Identifier: GPL-3.0-or-later
// Histogram equalisation of whole images, two fixed contrast curves and the grey conversion.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"

// Equalises the luminance of a 24-bit image in place between its black and white points, each
// pixel scaled by its new to old luminance, confined to the highlights or shadows unless both
// flags are set and blended in by `strength` percent. 0 when both flags are 0, for another depth,
// or when the black and white points lie closer than 16 levels (the image is left as it was).
extern "C" KBA_API int KimAIPEqualizeHistogram(HIMAGE image, int highlights, int shadows, int strength);
// Equalises each channel of a 24-bit image in place, blended in by `strength` percent and kept
// at the pixel's luminance. 0 for another depth.
extern "C" KBA_API int KimAIPEqualizeHistogramRGB(HIMAGE image, int strength);
// Writes the fully equalised source (24 or 48 bits) into a destination of the same depth and
// size: each channel by its own curve, or (perChannel 0) every channel by the gain of the pixel's
// luminance level; a channel (or luminance) of one level only is copied. Anything else writes
// nothing.
extern "C" KBA_API void KimAIPxEqualizeHistogram(HIMAGE source, HIMAGE destination, int perChannel);
// Map the channels of a 24-bit image through an S-shaped (increase) or inverse S-shaped curve,
// confined and blended like the luminance equalisation. 0 for a null or another depth.
extern "C" KBA_API int KimAIPIncreaseContrast(HIMAGE image, int highlights, int shadows, int strength);
extern "C" KBA_API int KimAIPDecreaseContrast(HIMAGE image, int highlights, int shadows, int strength);
// Every pixel of a 24-bit picture replaced by its luminance trunc(0.299 R + 0.587 G + 0.114 B +
// 0.5) in all three channels. 1 done, 0 for a null or not 24-bit picture.
extern "C" KBA_API int KimAIPMakeGrey24(HIMAGE image);
