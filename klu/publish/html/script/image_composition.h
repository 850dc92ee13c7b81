// SPDX-License-Identifier: GPL-3.0-or-later
// How the gallery's picture object draws one picture onto another: a rectangle of the source
// composited at a place of the destination with an opacity, colours over the destination and
// the source's transparency added to the destination's.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// Flag bits of the composition: the destination's transparency takes the source's without the
// opacity, or is left as it is.
constexpr int kOverAlpha = 256;
constexpr int kKeepAlpha = 512;

// A new 8-bit plane of the size filled with the value, or 0.
HIMAGE NewConstantPlane(int width, int height, int value);

// A new copy of the source's alpha scaled by the opacity (0 stays 0), or without an alpha a
// plane of the source's size filled with the opacity; 0 when it cannot be made.
HIMAGE NewWeightPlane(HIMAGE sourceAlpha, HIMAGE source, int opacity);

// Composites the rectangle of the source (right and bottom exclusive, clamped into the source)
// onto the destination with its top-left corner at (x, y), through the source's transparency
// weighted by the opacity (clamped to 0..255). A destination without transparency gets one
// when the source has it. False without either picture or when the bitmap core fails.
bool CompositeImages(HIMAGE source, HIMAGE destination, RECT rect, int x, int y, int opacity, int flags);
