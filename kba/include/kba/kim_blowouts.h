// SPDX-License-Identifier: GPL-3.0-or-later
// The blow-out display of a block of rows: clipped highlights (and, when asked, near-black
// shadows) painted in signal colours, the rest shown unchanged, desaturated or by clipped
// channel. Pixels are blue, green, red; source and destination may be the same rows.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

extern "C" KBA_API void KIMDetectBlowOuts_24BGR(unsigned width, unsigned rows, const BYTE* source, int sourceStride,
                                                BYTE* destination, int destinationStride, int decolorize,
                                                int showShadows, int perChannel);
// The same with 16-bit channels, thresholds and colours.
extern "C" KBA_API void KIMDetectBlowOuts_48BGR(unsigned width, unsigned rows, const BYTE* source, int sourceStride,
                                                BYTE* destination, int destinationStride, int decolorize,
                                                int showShadows, int perChannel);

// A new 24-bit picture of the image's size showing its clipped pixels by the same rules: 8-bit
// grey images (and 16-bit grey by their high byte) use their level as luma and channel and mark
// it clipped above 252; palette images show each pixel's palette colour; 48-bit images their
// high bytes. 0 for no image, 2-, 64-bit or other depths, or no memory.
extern "C" KBA_API HIMAGE KIMDetectBlowOuts(HIMAGE image, int decolorize, int showShadows, int perChannel);
// The share of clipped pixels (a channel above 252 or a channel sum above 750; grey images: a
// level above 252) of a 24-bit or 8-bit grey image; 0 for other images.
extern "C" KBA_API float KIMDetectBlowOutsCoverage(HIMAGE image);
