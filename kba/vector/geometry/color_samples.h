// SPDX-License-Identifier: GPL-3.0-or-later
// Colours the tools and the blends take from what is drawn and from fills: the colour under a
// point of a device context, and gradient stops recoloured as a mix of two fills.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct tagORVFILLSTYLEDATA_RT;

// The pixel at p on a device of 16 bits or more per pixel; on fewer, the 3 x 3 pixels around it
// weighted 1 2 1 / 2 4 2 / 1 2 1, pixels that cannot be read (CLR_INVALID) left out with their
// weight. CLR_INVALID when none can be read.
COLORREF SuckColorHard(HDC dc, const POINT& p);

// Each of `count` 16-byte stops (colour 0x00BBGGRR at byte 4, float position at byte 12) takes
// per channel the colour of fill a at its position times (1 - ratio) plus fill b's times ratio,
// rounded. A solid fill has its one colour everywhere.
void BlendGradientStops(const tagORVFILLSTYLEDATA_RT* a, const tagORVFILLSTYLEDATA_RT* b, void* stops, int count,
                        float ratio);
