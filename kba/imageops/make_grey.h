// SPDX-License-Identifier: GPL-3.0-or-later
// Grey pictures from colour ones, in place.
#pragma once

#include "kba/kim.h"

// Every pixel of a 24-bit picture replaced by its luminance trunc(0.299 R + 0.587 G +
// 0.114 B + 0.5) in all three channels. 1 done, 0 for a null or not 24-bit picture.
int KimAIPMakeGrey24(HIMAGE image);
