// SPDX-License-Identifier: GPL-3.0-or-later
// The angle of a drag about a centre, as the suite's turning tools measure it.
#pragma once

#include "platform/win/types.h"

// The screen angle in degrees (0 pointing right, counter-clockwise, 0 up to 360) of `point`
// seen from `centre`; 0 at the centre itself.
float GetDragAngle(POINT centre, POINT point);
