// SPDX-License-Identifier: GPL-3.0-or-later
// Batch conversion steps that other modules call beside kba/kim_batch_steps.h: bands of colour
// around a picture, and texts composited over a picture. Colours are COLORREF values.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "platform/gdi/font.h"
#include "platform/win/types.h"

// `total`, `outer` and `inner` hold four widths each (left, top, right, bottom). From the edge
// inwards: the outer band (outer widths, `outer_colour`), the middle band (the rest,
// `middle_colour`), the inner band (inner widths, `inner_colour`), then the picture. Modes:
// 1 inside the picture, 2 on a canvas of the picture's aspect ratio, others outside. A new
// picture, or 0 with the thread's error code -3 (a null picture, or a total narrower than
// outer and inner together on some side) or -2 (no memory, or a paste refused).
KBA_API HIMAGE KimConvertAddBorder(HIMAGE image, RECT total, RECT outer, RECT inner, uint32_t middle_colour,
                                   uint32_t inner_colour, uint32_t outer_colour, int mode);

// A text placed as KimConvertAddOverlayImage places its overlay (kba/kim_batch_steps.h): drawn
// with the font (its underline and strike-out too) in the colour, 65 grey levels with
// `anti_alias`, lines aligned by `alignment` (0 left, 1 centre, 2 right) and spaced by
// `line_spacing` line heights, and composited with the opacity (per cent), on a box of the box
// colour when `box` is set. 1 done (also for an empty text), 0 failed.
KBA_API int KimConvertAddOverlayText(HIMAGE base, HIMAGE base_alpha, const wchar_t* text, const LOGFONTW* font,
                                     int opacity, int x, int y, uint32_t anchor, uint32_t rotation, uint32_t colour,
                                     int kerning, int anti_alias, int box, uint32_t box_colour, int alignment,
                                     float line_spacing, KimProgressCallback progress, void* user);
