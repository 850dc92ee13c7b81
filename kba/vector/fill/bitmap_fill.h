// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap a bitmap fill draws.
#pragma once

#include "kba/kim.h"
#include "kba/kim_image_ref.h"

struct IOrvColorTransform;

// The bitmap itself (not owned) when there is no transform or it changes no colour; otherwise a
// 24-bit copy with the colours converted (a bitmap of another depth converted to 24 bits first)
// that keeps the bitmap's transparency, held by `owned`, or 0 when no copy can be made.
HIMAGE BitmapThroughTransform(HIMAGE bitmap, IOrvColorTransform* transform, KimImageRef& owned);
