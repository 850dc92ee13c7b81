// SPDX-License-Identifier: GPL-3.0-or-later
// Text turned into a picture: every glyph drawn from the font's glyph images, with kerning,
// line spacing, alignment and underline, into an 8-bit picture whose attached transparency
// is the ink's coverage; and the character height at which a text's picture is a given height.
// Lines are split at carriage return and line feed pairs.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

// Told (characters drawn, characters in all, user data) before each character; a negative
// answer stops the drawing.
using KimTextProgress = int (*)(int done, int total, void* user);

// An 8-bit picture of the text: 1 where ink falls, 0 elsewhere, palette entry 0 white and
// entry 1 the colour, with an 8-bit coverage image attached as its transparency (255 full ink).
// x and y move the text inside the picture; `anti_alias` draws 65 grey levels, else one bit;
// alignment 0 left, 1 centre, 2 right; line spacing multiplies the font's line height. The
// value after the colour is not read. 0 for a null text or font, a text without extent, or a
// drawing that failed or was stopped.
HIMAGE KimCreateTextImage(const wchar_t* text, const LOGFONTW* font, int x, int y, int kerning, int anti_alias,
                          uint32_t colour, uint32_t unused, int alignment, float line_spacing,
                          KimTextProgress progress, void* user);
// Measures (no target) or draws into an 8-bit target (grey ramp, 255 background, 0 ink) the
// text with the DC's font: the picture's width in the low 32 bits and height in the high 32
// bits, 0 on failure or stop. `format` is GGO_BITMAP or a grey form; `margin` adds a margin of a
// tenth of the line height.
uint64_t KimRenderTextGlyphs(HDC dc, HIMAGE target, int x, int y, const wchar_t* text, int underline, int strike_out,
                             UINT format, int kerning, int margin, int alignment, float line_spacing,
                             KimTextProgress progress, void* user);
// The character height (cell height less internal leading) at which the text picture of the
// font, scaled from `reference_height` to `target_height`, is `target_height` pixels high; 0
// for a null text or font or a reference height below 1.
int KimGetTextHeight(const wchar_t* text, const LOGFONTW* font, float line_spacing, int reference_height,
                     int target_height);
