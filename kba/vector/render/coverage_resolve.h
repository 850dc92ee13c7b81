// SPDX-License-Identifier: GPL-3.0-or-later
// Coverage resolve: a fill or stroke drawn in white on black into a 1-bit coverage image at four
// times the target's resolution becomes anti-aliased pixels of the target. Each target pixel
// counts the set samples of its 4 x 4 block (0 to 16) and moves toward the colour by count / 16.
// Every coverage sample that is read is cleared, so the coverage image is ready for the next
// pass. Images are bottom-up, rows padded to 32 bits, most significant bit leftmost.
#pragma once

#include "kba/kim.h"

// The target rectangle is inclusive, in target pixels counted from the top row, either corner
// first. Target pixel column x (from the rectangle's left edge) reads bits 4x to 4x + 3 of four
// consecutive coverage rows; the band used is the top factor x h coverage rows, h being the
// rectangle's height (callers pass 4). A clip mask of the target's width leaves every pixel whose
// bit (after the mask offsets) is 0; a mask of another width is ignored. Targets of 24 bits take
// the blend, targets of 1 bit take the colour's black or not-black for any count above 0. A
// rectangle outside the target, a band beyond the coverage image or a coverage row narrower than
// the rectangle draws nothing and leaves the coverage as it is.
void ResolveCoverageColor(int factor, COLORREF color, HIMAGE coverage, HIMAGE target, HIMAGE clip_mask,
                          const RECT& rect, int mask_x, int mask_y);
// The same with each pixel's colour from a 24-bit colour image whose column 0 and top row lie
// under the rectangle's left edge and top row. A 1-bit target is left alone, and so is the
// coverage; so is a colour image smaller than the rectangle.
void ResolveCoverageImage(int factor, HIMAGE color_image, HIMAGE coverage, HIMAGE target, HIMAGE clip_mask,
                          const RECT& rect, int mask_x, int mask_y);
// Blends one row of glyph coverage (0 to 64, as gray glyph bitmaps come; larger values count as
// 64) in the colour into a row of 24-bit pixels, clearing each coverage byte it reads.
void BlendGlyphCoverage(COLORREF color, BYTE* coverage, BYTE* target, int count);
