// SPDX-License-Identifier: GPL-3.0-or-later
// The bounds a fill renderer paints over.
#pragma once

#include "platform/win/types.h"

struct MSPPOLY;

// `bounds` when given, else the box of every point of every contour of `polygons` (right and
// bottom the largest coordinates); all zero for neither.
RECT FillBounds(const RECT* bounds, const MSPPOLY* polygons);
