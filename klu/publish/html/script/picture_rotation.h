// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery picture object's turn by any angle onto the turned picture's bounds.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// Flag bits of the turn: cubic sampling, and smoothed edges.
constexpr int kRotateInterpolate = 1;
constexpr int kRotateSmoothEdges = 2;

// A new 24-bit picture of the bounds of the picture turned by the angle (degrees) about its
// top-left corner, the way the image map of a turned picture draws it, with the corners in the
// background colour; a picture with transparency keeps it turned, with transparent corners.
// 0 when it cannot be made.
HIMAGE RotatePicture(HIMAGE picture, double angle, COLORREF background, int flags);
