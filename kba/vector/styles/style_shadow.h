// SPDX-License-Identifier: GPL-3.0-or-later
// The transformation that carries an object's outline onto its shadow.
#pragma once

#include "kba/vector/engine/matrices.h"
#include "platform/win/types.h"

// Shadow flag: the offsets are fractions of the object's width and height.
constexpr uint32_t kShadowRelativeOffsets = 0x10;

// From a shadow style's 40-byte data and the object's bounds: the slant (an angle in radians,
// about the bounds' bottom left) and then the offset, applied after what `matrix` holds. 0, or
// the matrix object's failure.
HRESULT shadowPrepareMatrix(const void* shadow, const RECT* bounds, tagTRANSFORMMATRIX2D* matrix);
