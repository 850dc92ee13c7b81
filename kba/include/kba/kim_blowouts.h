// SPDX-License-Identifier: GPL-3.0-or-later
// The blow-out display of a block of rows: clipped highlights (and, when asked, near-black
// shadows) painted in signal colours, the rest shown unchanged, desaturated or by clipped
// channel. Pixels are blue, green, red; source and destination may be the same rows.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

extern "C" KBA_API void KIMDetectBlowOuts_24BGR(unsigned width, unsigned rows, const BYTE* source, int sourceStride,
                                                BYTE* destination, int destinationStride, int decolorize,
                                                int showShadows, int perChannel);
// The same with 16-bit channels, thresholds and colours.
extern "C" KBA_API void KIMDetectBlowOuts_48BGR(unsigned width, unsigned rows, const BYTE* source, int sourceStride,
                                                BYTE* destination, int destinationStride, int decolorize,
                                                int showShadows, int perChannel);
