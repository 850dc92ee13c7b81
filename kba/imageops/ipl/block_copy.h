// SPDX-License-Identifier: GPL-3.0-or-later
// Copies and fills between pictures without blending: a whole picture placed into another, a
// rectangle into a rectangle, the bitwise inverse of a rectangle, and a colour fill of a
// picture or of the part a mask selects. Rectangles are in picture coordinates (y downwards)
// with every edge included. Pictures of 1, 8, 16, 24, 32 or 48 bits per pixel for the copies,
// both of one depth. Results: 1 done (or nothing to draw), 0 refused or failed.
#pragma once

#include "kba/kim.h"
#include "kba/kim_ipl_filters.h"
#include "platform/win/types.h"

// The source rectangle into the destination rectangle: the destination rectangle is clipped to
// the destination (the source rectangle's edges move alike); the source rectangle must lie in
// the source. Of rectangles of different sizes the smaller width and height are copied, from
// each rectangle's bottom-left corner. A destination rectangle wholly outside draws nothing (1).
int IPLBlt2(HIMAGE source, HIMAGE destination, const RECT& sourceRect, const RECT& destinationRect);
// The pixels the mask selects (mask 0: every pixel) set to the colour: 24 and 48 bits take the
// RGB colour, 16, 8 and 1 bit every byte its low byte; other depths stay. Always 1.
int IPLImageFillByColor(HIMAGE image, HIMAGE mask, COLORREF colour);
