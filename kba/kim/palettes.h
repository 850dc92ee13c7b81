// SPDX-License-Identifier: GPL-3.0-or-later
// The colour tables that new images start with.
#pragma once

#include "platform/gdi/bitmap.h"

// The default palette of 2 (black, white), 16 (the system's 16 colours) or 256 entries (a
// 3-3-2 colour cube); other counts write nothing.
void KimWriteDefaultPalette(RGBQUAD* table, int entries);
// A grey ramp from black to white over 2, 16 or 256 entries; other counts write nothing.
void KimWriteGreyRamp(RGBQUAD* table, int entries);
