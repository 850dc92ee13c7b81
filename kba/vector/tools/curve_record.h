// SPDX-License-Identifier: GPL-3.0-or-later
// The transport record of a curve object as the creation tools send it: the width, height and
// corners of the outline's bounding box and the outline packed with its integer points, as curve
// objects store it.
#pragma once

#include <cstdint>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/tools/object_record.h"

// A curve record of the outline (document units) with `styles` empty style slots.
ObjectRecord CurveRecord(const tagMEGAPPLINE_RT& outline, uint32_t styles);
