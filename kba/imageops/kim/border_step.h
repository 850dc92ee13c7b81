// SPDX-License-Identifier: GPL-3.0-or-later
// The border step of batch conversion: three nested bands of colour around a picture, outside
// it, over its edges, or on a canvas that keeps its aspect ratio. Colours are COLORREF values.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_overlay_steps.h"
#include "platform/win/types.h"

// The status form: 0, -2 or -3; *result gets the new picture.
int KimAddBorderCore(HIMAGE image, HIMAGE* result, RECT total, RECT outer, RECT inner, uint32_t middle_colour,
                     uint32_t inner_colour, uint32_t outer_colour, int mode);
// Paint every pixel outside rectangle C: inner colour inside B, middle colour inside A, outer
// colour beyond (A contains B contains C, edges included).
void KimFillBorderBands24(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer_colour,
                          uint32_t middle_colour, uint32_t inner_colour);
void KimFillBorderBands48(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer_colour,
                          uint32_t middle_colour, uint32_t inner_colour);
void KimFillBorderBands16(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer_colour,
                          uint32_t middle_colour, uint32_t inner_colour);
void KimFillBorderBands8(HIMAGE image, const RECT& a, const RECT& b, const RECT& c, uint32_t outer_colour,
                         uint32_t middle_colour, uint32_t inner_colour);
