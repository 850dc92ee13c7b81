// SPDX-License-Identifier: GPL-3.0-or-later
// Glyphs drawn on a device context one at a time by glyph index, each at its own device
// position and angle: the draw context's text output when it draws on a device.
#pragma once

#include <cstdint>

#include "platform/com/hresult.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

// Blanks, controls and characters without a glyph are skipped; the font is made again when a
// glyph's angle differs from the current font's by more than 0.001. 1 for a font of height 0,
// E_OUTOFMEMORY when no font can be made; the fonts made are counted when asked.
HRESULT GdiGlyphOutput(HDC dc, const POINT* positions, const float* angles, const wchar_t* text, uint32_t count,
                       LOGFONTA font, COLORREF color, int* fonts_made);
