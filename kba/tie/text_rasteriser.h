// SPDX-License-Identifier: GPL-3.0-or-later
// The text rasteriser of the floating text layer: lays a multi-line wide string out with the
// font's glyph metrics (ABC widths, kerning pairs), aligns its lines and, given buffers, blends
// the glyphs and an optional underline into them anti-aliased. Beside it, the search for the
// font height whose lines fill a block height. Each call makes and frees its own GDI objects.
#pragma once

#include <cstdint>

#include "kba/tie/buffer_types.h"
#include "kba/tie/color.h"
#include "platform/gdi/text.h"

// Lines are split at "\r\n". Alignment 0 left, 1 centred, 2 right (others left). Quality 0
// draws aliased glyphs, 1 grey glyphs, 2 grey glyphs supersampled by size with metrics of a
// 1024-pixel font. The image (0x803, or null) and alpha (0x801, or null) receive the text with
// its top-left corner at their regions' top-left pixel; without either it is only measured.
// Answers the block's width and height in pixels: at least 2 by the font's text height.
SIZE RasterizeText(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha, const wchar_t* text,
                   const LOGFONTW& font, const STIEColor& color, float opacity, int alignment, float lineSpacing,
                   int renderQuality, int kerning);

// The (negative) lfHeight whose line height lets the text's lines fill `targetHeight`, or 0
// (an empty text, or no height found before lfHeight stops being negative).
int FindFontHeightForHeight(const wchar_t* text, const LOGFONTW& font, float lineSpacing, int targetHeight);
